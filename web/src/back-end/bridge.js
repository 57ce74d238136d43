// The pages' one way to the back end: every command goes through
// `invoke_logged`, which logs slow and stuck commands and remembers a stuck
// one across a crash or a hang, and tells the button feedback what a click
// started (button-feedback.js); the media addresses lead the player to songs
// and covers and back. The main page and the lyrics page each load this module
// once and get their own logger, tracker and feedback. It reaches the back end
// only through ipc.js.
import { feedback, install_feedback } from './button-feedback.js';
import { invoke } from './ipc.js';

// The running program's version and identifier, from the shim.
export { app_identifier, app_version } from './ipc.js';

const SLOW_MS = 1500;
const STUCK_MS = 3000;
const TRACK_EVERY_MS = 1000;
const UNHANDLED_MAX = 400;
// Commands that open a dialog and answer once the user has chosen: however
// long the user takes, nothing is slow or stuck.
const WAITS_ON_USER = new Set(['pick_files', 'pick_folder', 'own_add_root', 'pick_image', 'picard_locate']);

// ---------------------------------------------------------------------------
// Logging of commands

// The page's "view" query parameter; "main" when it has none or the address
// cannot be read.
export function view_name(href) {
  try {
    return new URL(href).searchParams.get('view') || 'main';
  } catch {
    return 'main';
  }
}

function seconds(ms, decimals) {
  return (ms / 1000).toFixed(decimals);
}

// The logger of one page. `send(cmd, args, options)` is the bridge's invoke,
// `now()` the wall clock in ms, `storage()` the page's local storage (or a
// stand-in), `time_text(ms)` the local time of day, `on_send(cmd, promise)`
// the button feedback; with `timers` ({ set_interval, clear_interval }) it
// runs `track_stuck` itself every second while a command waits.
export function create_logger({
  send,
  now = Date.now,
  storage = () => globalThis.localStorage,
  view = 'main',
  time_text = (ms) => new Date(ms).toLocaleTimeString(),
  on_send = () => {},
  timers = null,
}) {
  const in_flight = new Map();
  const stuck_key = `diag.stuck.${view}`;
  let next_call = 1;
  let tracking = null;

  function call(cmd, args, options) {
    try {
      return Promise.resolve(send(cmd, args, options));
    } catch (e) {
      return Promise.reject(e);
    }
  }

  function diag_line(text) {
    call('diag_log', { text: `[${view}] ${text}` }).catch(() => {});
  }

  function invoke_logged(cmd, args = {}, options) {
    if (cmd === 'diag_log') return call(cmd, args, options);
    const timed = !WAITS_ON_USER.has(cmd);
    const id = next_call++;
    const started = now();
    if (timed) {
      in_flight.set(id, { cmd, t: started });
      if (timers) tracking ??= timers.set_interval(track_stuck, TRACK_EVERY_MS);
    }
    const promise = call(cmd, args, options);
    const settled = () => {
      in_flight.delete(id);
      const took = now() - started;
      if (timed && took > SLOW_MS) diag_line(`slow: ${cmd} took ${seconds(took, 1)} s`);
    };
    promise.then(settled, settled);
    try {
      on_send(cmd, promise);
    } catch {
      // Feedback never affects the command.
    }
    return promise;
  }

  // Runs every second while commands wait: keeps the stuck record while one
  // waits too long, and reports the recovery once nothing is stuck.
  function track_stuck() {
    if (!in_flight.size && tracking !== null) {
      timers.clear_interval(tracking);
      tracking = null;
    }
    try {
      const t = now();
      let oldest = null;
      for (const entry of in_flight.values()) {
        if (t - entry.t > STUCK_MS && (!oldest || entry.t < oldest.t)) oldest = entry;
      }
      const store = storage();
      if (oldest) {
        store.setItem(stuck_key, JSON.stringify({ cmd: oldest.cmd, since: oldest.t, at: t, n: in_flight.size }));
        return;
      }
      const text = store.getItem(stuck_key);
      if (text === null || text === undefined) return;
      store.removeItem(stuck_key);
      const r = JSON.parse(text);
      diag_line(`recovered: ${r.cmd} was waiting ${seconds(r.at - r.since, 1)} s (${r.n} command(s) waiting at once)`);
    } catch {
      // Storage unavailable or a record that does not parse: skip this turn.
    }
  }

  // Once at page load: the previous run of this page ended while stuck.
  function report_last_run() {
    try {
      const store = storage();
      const text = store.getItem(stuck_key);
      if (text === null || text === undefined) return;
      store.removeItem(stuck_key);
      const r = JSON.parse(text);
      diag_line(
        `LAST RUN ENDED WHILE STUCK: waiting on "${r.cmd}" for ${seconds(r.at - r.since, 0)} s, ` +
          `last noted ${time_text(r.at)} (${r.n} command(s) waiting)`,
      );
    } catch {
      // Nothing to report.
    }
  }

  return { invoke_logged, diag_line, track_stuck, report_last_run, in_flight };
}

export function error_line(event) {
  const file = typeof event?.filename === 'string' ? event.filename.slice(event.filename.lastIndexOf('/') + 1) : '';
  return `error: ${event?.message} @ ${file}:${event?.lineno}`;
}

export function rejection_line(reason) {
  let text;
  try {
    text = reason !== null && typeof reason === 'object' && 'message' in reason ? String(reason.message) : String(reason);
  } catch {
    text = '(unprintable)';
  }
  return `unhandled: ${text}`.slice(0, UNHANDLED_MAX);
}

// ---------------------------------------------------------------------------
// This page's instances

const in_page = typeof window !== 'undefined' && typeof document !== 'undefined';
const logger = create_logger({
  send: invoke,
  view: view_name(globalThis.location?.href),
  on_send: feedback.track,
  timers: { set_interval: (f, ms) => setInterval(f, ms), clear_interval: (t) => clearInterval(t) },
});

export const invoke_logged = logger.invoke_logged;
export const diag_line = logger.diag_line;

function install_page() {
  logger.report_last_run();
  window.addEventListener('error', (event) => diag_line(error_line(event)));
  window.addEventListener('unhandledrejection', (event) => diag_line(rejection_line(event.reason)));
  if (document.body) install_feedback();
  else document.addEventListener('DOMContentLoaded', install_feedback, { once: true });
}

if (in_page) install_page();

// ---------------------------------------------------------------------------
// Command wrappers of the main page

export const library = (source) => invoke_logged('library', { source });
export const own_roots = () => invoke_logged('own_roots');
export const own_add_root = () => invoke_logged('own_add_root');
export const own_remove_root = (path) => invoke_logged('own_remove_root', { path });
export const own_scan = () => invoke_logged('own_scan');
export const own_state = () => invoke_logged('own_state');
export const plays = () => invoke_logged('plays');
export const record_play = (path) => invoke_logged('record_play', { path });
// The most paths one `exists` call carries: the program reads a call's
// arguments on its window thread, and tens of thousands held it for seconds.
const EXISTS_PIECE = 2000;

// One bool per path, whether its file is there; asked a piece at a time.
export async function exists(paths) {
  if (paths.length <= EXISTS_PIECE) return invoke_logged('exists', { paths });
  const found = [];
  for (let at = 0; at < paths.length; at += EXISTS_PIECE) {
    const piece = await invoke_logged('exists', { paths: paths.slice(at, at + EXISTS_PIECE) });
    for (const present of piece) found.push(present);
  }
  return found;
}
export const load_settings = () => invoke_logged('load_settings');
export const save_settings = (data) => invoke_logged('save_settings', { data });
export const settings_text_add = (text) => invoke_logged('settings_text_add', { text });
export const settings_text_keep = (from, to, of) => invoke_logged('settings_text_keep', { from, to, of });
export const settings_kept_aside = () => invoke_logged('settings_kept_aside');
export const list_skins = () => invoke_logged('list_skins');
export const open_skins_folder = () => invoke_logged('open_skins_folder');
export const pick_folder = () => invoke_logged('pick_folder');
export const pick_files = () => invoke_logged('pick_files');
export const take_enqueued = () => invoke_logged('take_enqueued');
export const set_on_top = (on) => invoke_logged('set_on_top', { on });
export const set_fullscreen = (on) => invoke_logged('set_fullscreen', { on });
// Starts (on) or ends the hidden page the visual presets draw in, linked to
// this page by the broadcast channel `channel`.
export const visuals_host = (channel, on) => invoke_logged('visuals_host', { channel, on });
export const is_fullscreen = () => invoke_logged('is_fullscreen');
export const idle_seconds = () => invoke_logged('idle_seconds');
export const keep_awake = (on) => invoke_logged('keep_awake', { on });
export const quit = () => invoke_logged('quit');
export const minimize = () => invoke_logged('minimize');
export const text_zoom = (k) => invoke_logged('text_zoom', { k });
export const toggle_max = () => invoke_logged('toggle_max');
export const close_main = () => invoke_logged('close_main');
export const set_mini = (on, width, height) => invoke_logged('set_mini', { on, width, height });
export const start_drag = () => invoke_logged('start_drag');
export const manual_open = () => invoke_logged('manual_open');
export const open_url = (url) => invoke_logged('open_url', { url });
export const reveal = (path) => invoke_logged('reveal', { path });
export const shell_status = () => invoke_logged('shell_status');
export const pl_list = () => invoke_logged('pl_list');
export const pl_save = (name, data) => invoke_logged('pl_save', { name, data });
export const save_html_playlist = (html) => invoke_logged('save_html_playlist', { html });
export const pl_load = (name) => invoke_logged('pl_load', { name });
export const tag_read = (path) => invoke_logged('tag_read', { path });
export const tag_save = (paths, change) => invoke_logged('tag_save', { paths, change });
export const pick_image = () => invoke_logged('pick_image');
export const picard_found = () => invoke_logged('picard_found');
export const picard_open = (paths) => invoke_logged('picard_open', { paths });
export const picard_locate = () => invoke_logged('picard_locate');
export const net_state = () => invoke_logged('net_state');
export const net_find = () => invoke_logged('net_find');
export const net_join = ({ ip, port, name }) => invoke_logged('net_join', { ip, port, name });
export const net_server = () => invoke_logged('net_server');
export const net_local = () => invoke_logged('net_local');
export const net_cache = (mb) => invoke_logged('net_cache', { mb });
export const recycle_files = (paths) => invoke_logged('recycle_files', { paths });
export const check_update = () => invoke_logged('check_update');
export const install_update = () => invoke_logged('install_update');

// The lyrics panel's commands, in both pages.
export const lyrics_get = (path) => invoke_logged('lyrics_get', { path });
export const lyrics_save = (path, text) => invoke_logged('lyrics_save', { path, text });
export const lyrics_fetch = (path, artist, title, album, dur) =>
  invoke_logged('lyrics_fetch', { path, artist, title, album, dur });
export const lyrics_scan_start = (items) => invoke_logged('lyrics_scan_start', { items });
export const lyrics_scan_stop = () => invoke_logged('lyrics_scan_stop');
export const lyrics_scan_state = () => invoke_logged('lyrics_scan_state');
export const lyrics_popout = () => invoke_logged('lyrics_popout');

// The framework's events between the pages, without the logger; a listener
// gets the payload itself.
export { emit, listen } from './ipc.js';

// ---------------------------------------------------------------------------
// Media addresses

// The media server's base for this run ("http://127.0.0.1:{port}/{token}"),
// given to every page by the program before the page's own scripts run.
function media_base() {
  return globalThis.__velMediaBase ?? '';
}

let server_mode = false;
const made_here = new Map();  // address -> path, for the life of the page

// Asks the music server client whether the player is joined; a failed
// question counts as not joined.
export async function refresh_server_mode(send = invoke_logged) {
  try {
    const state = await send('net_state', {});
    server_mode = state?.mode === 'server' && state.parent !== null && state.parent !== undefined;
  } catch {
    server_mode = false;
  }
  return server_mode;
}

export function is_server_mode() {
  return server_mode;
}

export function song_url(path) {
  const encoded = encodeURIComponent(path);
  const url = server_mode ? `${media_base()}/s?p=${encoded}` : `${media_base()}/asset/${encoded}`;
  made_here.set(url, path);
  return url;
}

export function cover_url(path) {
  return `${media_base()}/c?p=${encodeURIComponent(path)}`;
}

// The percent-decoded text, or null when an escape is malformed.
export function decoded(text) {
  try {
    return decodeURIComponent(text);
  } catch {
    return null;
  }
}

// The path a media address stands for, or null. Addresses made in earlier
// runs are read too: any port and token of the media server, and the forms
// "srv://localhost/s?p=", "http://srv.localhost/...", "asset://localhost/...".
export function path_of_url(url) {
  const known = made_here.get(url);
  if (known !== undefined) return known;
  let u;
  try {
    u = new URL(url);
  } catch {
    return null;
  }
  if (u.hostname === 'srv.localhost' || u.protocol === 'srv:') return u.searchParams.get('p');
  if (u.hostname === 'asset.localhost' || u.protocol === 'asset:') return decoded(u.pathname.slice(1)) || null;
  if (u.protocol === 'http:' && u.hostname === '127.0.0.1') {
    const m = /^\/[^/]+\/(asset\/(.+)|[sc])$/.exec(u.pathname);
    if (!m) return null;
    if (m[2] !== undefined) return decoded(m[2]) || null;
    return u.searchParams.get('p');
  }
  return null;
}

// The text after the last "/" or "\"; the whole text when that is empty.
export function file_name(path) {
  const s = String(path);
  const tail = s.slice(Math.max(s.lastIndexOf('/'), s.lastIndexOf('\\')) + 1);
  return tail || s;
}

// Drops a final "." and 2 to 5 letters or digits.
export function strip_extension(name) {
  return String(name).replace(/\.[A-Za-z0-9]{2,5}$/, '');
}
