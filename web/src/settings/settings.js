// The main page's settings object: its defaults and version migration, the
// debounced save, and how the player's state is folded into it and restored
// from it. The back end stores the JSON text without reading it.

import { make_settings_sender, settings_text } from './settings-sending.js';

const SETTINGS_VERSION = 4;
const SAVE_DELAY_MS = 2000;
// While the songs' titles and lengths fill in, the saved playlist changes
// with every one of them; it is written again for them at most this often,
// and at once when songs are added, removed or moved, or the program ends.
const DETAILS_SAVE_MS = 60000;
const MAX_SAVED_TRACKS = 5000;
// A saved song's texts are cut to this many UTF-8 bytes, as the library
// listing cuts its own: a song's tags may hold anything, and each save of
// the playlist must stay small enough to write at once.
const MAX_SAVED_TEXT_BYTES = 300;
const text_encoder = new TextEncoder();

const DEFAULT_SMART_VIEWS = [
  { id: 'party', name: 'Party 120-128 BPM', bpmMin: 120, bpmMax: 128, order: 'random' },
  { id: 'fresh', name: 'Fresh this month', addedDays: 30, order: 'added' },
  { id: 'rediscover', name: 'Rediscover (not played 90 days)', notPlayedDays: 90, order: 'random', limit: 300 },
];

export function default_settings() {
  return {
    v: SETTINGS_VERSION,
    skin: '',
    hd: true,
    backdrop: 'aurora',
    visMode: 'milkdrop',
    clearText: true,
    miniLib: false,
    miniLibH: 300,
    size: 0,
    rndHours: 12,
    xfade: 5,
    onTop: false,
    saverMin: 10,
    libOpen: true,
    libWidth: 560,
    onlyDv: false,
    smartViews: structuredClone(DEFAULT_SMART_VIEWS),
  };
}

// The stored text laid over the defaults, then migrated. Text that is empty,
// does not parse or is not an object gives the defaults.
export function settings_from_text(text) {
  let saved = null;
  if (typeof text === 'string' && text !== '') {
    try {
      saved = JSON.parse(text);
    } catch {
      // Unreadable settings: start from the defaults; the next save replaces them.
    }
  }
  if (!saved || typeof saved !== 'object' || Array.isArray(saved)) return default_settings();
  const s = { ...default_settings(), ...saved };
  if (!Array.isArray(s.smartViews)) s.smartViews = structuredClone(DEFAULT_SMART_VIEWS);
  // A file without a version is from the first one.
  const version = typeof saved.v === 'number' ? saved.v : 1;
  if (version < SETTINGS_VERSION) {
    s.v = SETTINGS_VERSION;
    s.size = 0;
    s.clearText = s.clearText !== false;
  }
  return s;
}

export async function load_ui_settings(load_settings) {
  try {
    return settings_from_text(await load_settings());
  } catch {
    return default_settings();
  }
}

// The page's single settings object, read anywhere and changed only through
// `set_setting`; start-up replaces it once with the loaded one.
export let ui_settings = default_settings();

export function set_ui_settings(s) {
  ui_settings = s;
}

// Listeners by setting key.
const listeners = {};

// The one way to change a setting: it is stored (undefined removes it, so its
// default applies again), saved soon, and the parts that follow that key hear
// of it.
export function set_setting(key, value) {
  if (value === undefined) delete ui_settings[key];
  else ui_settings[key] = value;
  save_settings_soon();
  listeners[key]?.forEach((listener) => listener(value));
}

export function on_setting(key, listener) {
  (listeners[key] ??= []).push(listener);
}

// The back end stores only a text it can read back as JSON, which a string
// holding half of a character (a lone surrogate, written as an escape) is
// not: such a half becomes U+FFFD. The playlist's texts are made whole as
// they are cut (cut_saved_text).
const well_formed = (key, value) => (typeof value === 'string' ? value.toWellFormed() : value);

// Coalesces saves: one pending timer, one save in flight at a time (the
// pieces of two must not mix), and no write when the text has not changed
// since the last save. `collect` folds the player's state in first.
// `save(text)` writes a whole text; `add` and `keep`, when given, let a large
// one go in pieces (settings-sending.js).
// A failure's text goes to `notify` once: every later change retries the
// save, and the same refusal each time would bury the page in notices.
export function make_settings_saver({
  get_settings, collect, save, add, keep, timers, warn = console.warn, notify = () => {},
}) {
  const send = add && keep ? make_settings_sender({ save, add, keep }) : (rest, list) => save(settings_text(rest, list));
  const clock = timers.now ?? (() => Date.now());
  let pending = null;
  let last = null;
  let last_failure = null;
  let running = null;
  let again = null;
  let again_final = false;
  // The playlist's JSON, made again only for another playlist array, and
  // when that holds the same songs only every DETAILS_SAVE_MS (or at a final
  // save): a timer saves the details then.
  let list_of = null;
  let list_text = null;
  let list_time = 0;
  let details_timer = null;

  function list_json(playlist, final) {
    if (playlist === list_of) return list_text;
    const wait = list_time + DETAILS_SAVE_MS - clock();
    if (!final && wait > 0 && same_songs(list_of, playlist)) {
      details_timer ??= timers.set_timeout(() => {
        details_timer = null;
        now(false);
      }, wait);
      return list_text;
    }
    if (details_timer != null) timers.clear_timeout(details_timer);
    details_timer = null;
    list_of = playlist;
    list_time = clock();
    list_text = JSON.stringify(playlist);
    return list_text;
  }

  function texts(final) {
    const settings = get_settings();
    collect?.(settings);
    if (!Array.isArray(settings.playlist)) return { rest: JSON.stringify(settings, well_formed), list: null };
    return {
      rest: JSON.stringify({ ...settings, playlist: undefined }, well_formed),
      list: list_json(settings.playlist, final),
    };
  }

  async function save_latest(final) {
    let now;
    try {
      now = texts(final);
    } catch (e) {
      warn('save failed', e);
      return;
    }
    if (last && now.rest === last.rest && now.list === last.list) return;
    last = now;
    try {
      await send(now.rest, now.list);
      last_failure = null;
    } catch (e) {
      warn('save failed', e);
      const why = String(e?.message ?? e);
      if (why !== last_failure) notify(why);
      last_failure = why;
      // Forget the failed text so the next timer or the quit tries again.
      if (last === now) last = null;
    }
  }

  function start(final) {
    const mine = save_latest(final);
    running = mine;
    mine.finally(() => {
      if (running === mine) running = null;
    });
    return mine;
  }

  // `final`: a save asked for by the user's leaving, which writes
  // everything as it is now.
  function now(final = true) {
    if (pending != null) timers.clear_timeout(pending);
    pending = null;
    if (!running) return start(final);
    again_final ||= final;
    again ??= running.then(() => {
      again = null;
      const was_final = again_final;
      again_final = false;
      return start(was_final);
    });
    return again;
  }

  function soon() {
    if (pending != null) return;
    pending = timers.set_timeout(() => {
      pending = null;
      now(false);
    }, SAVE_DELAY_MS);
  }

  return { save_settings_soon: soon, save_settings_now: now };
}

// Whether two saved playlists hold the same songs in the same order, their
// details aside.
function same_songs(a, b) {
  return Array.isArray(a) && a.length === b.length && a.every((entry, i) => entry.p === b[i].p);
}

// Until start-up has loaded the settings there is nothing of the user's to
// save, and saving the defaults would overwrite the stored file.
let saver = null;

export function install_saver(s) {
  saver = s;
}

export function save_settings_soon() {
  saver?.save_settings_soon();
}

export function save_settings_now() {
  return saver ? saver.save_settings_now() : Promise.resolve();
}

// Closing the player writes the settings first; `quit` then ends the program.
export const save_then_quit = (quit) => save_settings_now().finally(() => quit().catch(() => {}));

const LAYOUT_WINDOWS = ['main', 'equalizer', 'playlist', 'milkdrop'];

function is_stopped(status) {
  return status !== 'PLAYING' && status !== 'PAUSED';
}

// The playlist as saved, with the player's id of each saved song. The
// player's state is never changed in place, so the same order and songs
// give the same array: a save while a song plays makes none of it again.
let songs_memo = null;

function saved_songs(order, tracks, path_of_url) {
  if (songs_memo?.order === order && songs_memo.tracks === tracks && songs_memo.path_of_url === path_of_url) {
    return songs_memo;
  }
  const saved = [];
  const ids = [];
  for (const id of order) {
    if (saved.length >= MAX_SAVED_TRACKS) break;
    const track = tracks[id];
    const p = track ? path_of_url(track.url) : null;
    if (!p) continue;
    ids.push(id);
    saved.push(saved_track(p, track));
  }
  songs_memo = { order, tracks, path_of_url, saved, ids };
  return songs_memo;
}

// Folds the player's state (its store state) into the settings object.
// `path_of_url` maps a song's address back to its local path.
export function collect_player_state(settings, state, path_of_url) {
  const { media, equalizer, windows, playlist, tracks } = state;
  settings.volume = media.volume;
  settings.balance = media.balance;
  settings.eq = { on: equalizer.on, sliders: { ...equalizer.sliders } };

  const layout = {};
  for (const id of LAYOUT_WINDOWS) {
    const w = windows.genWindows?.[id];
    if (!w) continue;
    const entry = {
      position: { top: Math.round(w.position?.y ?? 0), left: Math.round(w.position?.x ?? 0) },
      closed: !w.open,
    };
    if (id !== 'milkdrop') entry.shadeMode = !!w.shade;
    if ((id === 'playlist' || id === 'milkdrop') && w.size) {
      entry.size = { extraWidth: w.size[0] ?? 0, extraHeight: w.size[1] ?? 0 };
    }
    layout[id] = entry;
  }
  settings.layout = layout;

  const { saved, ids } = saved_songs(playlist.trackOrder, tracks, path_of_url);
  const current = ids.indexOf(playlist.currentTrack);
  settings.playlist = saved;
  settings.current = Math.max(0, current);
  // A position belongs to the saved current song only: a song that left the
  // playlist, or was not saved, must not lend its position to another.
  settings.pos = current < 0 || is_stopped(media.status) ? 0 : elapsed_or_held(media, playlist.currentTrack);
  settings.timeMode = media.timeMode;
}

// The place a start brought the current song back to, paused there. Until
// the loading song has taken the seek the player reports 0 s, and a save in
// that time must keep the place, or the next start would begin the song again.
let restored_place = null;

// `place` is {id, pos} (the song's playlist id and its seconds), or null once
// the player has left the place: it played, stopped or went to another song.
export function hold_restored_place(place) {
  restored_place = place;
}

function elapsed_or_held(media, id) {
  const elapsed = Math.floor(media.timeElapsed || 0);
  const held = restored_place;
  if (held && held.id === id && media.status === 'PAUSED' && elapsed < held.pos - 1) return held.pos;
  return elapsed;
}

// `text` cut to MAX_SAVED_TEXT_BYTES of UTF-8, never inside a character,
// with any lone surrogate (a tag read from a broken file) made U+FFFD.
export function cut_saved_text(text) {
  const s = String(text).toWellFormed();
  if (s.length * 3 <= MAX_SAVED_TEXT_BYTES) return s;
  const { read } = text_encoder.encodeInto(s, new Uint8Array(MAX_SAVED_TEXT_BYTES));
  return s.slice(0, read);
}

function saved_track(p, track) {
  const entry = { p };
  if (track.title) entry.t = cut_saved_text(track.title);
  if (track.artist) entry.a = cut_saved_text(track.artist);
  if (track.album) entry.al = cut_saved_text(track.album);
  if (track.duration > 0) entry.d = track.duration;
  return entry;
}

// The start-up playlist from the saved one: songs that no longer exist are
// left out and the current index moves with them. `exists` answers one bool
// per path; when it fails every song counts as present.
export async function restore_playlist(settings, { exists, song_from_path }) {
  const entries = (Array.isArray(settings.playlist) ? settings.playlist : []).filter(
    (e) => e && typeof e === 'object' && typeof e.p === 'string' && e.p !== '',
  );
  if (!entries.length) return { tracks: [], current: 0, current_kept: false };
  let present = null;
  try {
    present = await exists(entries.map((e) => e.p));
  } catch {
    present = null;
  }
  const saved_current = Number.isInteger(settings.current) ? settings.current : 0;
  const kept = [];
  let before = 0;
  let current_kept = false;
  entries.forEach((e, i) => {
    if (Array.isArray(present) && present[i] === false) return;
    if (i < saved_current) before++;
    if (i === saved_current) current_kept = true;
    kept.push(e);
  });
  // `current_kept`: whether the saved position still belongs to the current song.
  return {
    tracks: kept.map((e) => song_from_path(e.p, e)),
    current: Math.min(Math.max(0, before), Math.max(0, kept.length - 1)),
    current_kept,
  };
}

// Puts the saved volume, balance and equalizer back into the player.
// `player` offers set_volume, set_balance, set_band (slider name, value) and set_eq_on.
export function apply_player_settings(settings, player) {
  if (typeof settings.volume === 'number') player.set_volume(settings.volume);
  if (typeof settings.balance === 'number') player.set_balance(settings.balance);
  const eq = settings.eq;
  if (eq && typeof eq === 'object' && eq.sliders && typeof eq.sliders === 'object') {
    for (const [name, value] of Object.entries(eq.sliders)) {
      if (typeof value === 'number') player.set_band(name, value);
    }
    player.set_eq_on(eq.on !== false);
  }
}

// Seeks the restored song to its saved position, asking again every 150 ms
// until the player reports it (the song may still be loading), 41 tries at
// most; `reached` is called once the player reports the position.
export function seek_after_restore(pos, { seek, elapsed, timers, reached = () => {} }) {
  let tries = 0;
  const timer = timers.set_interval(() => {
    if (elapsed() >= pos - 1) {
      timers.clear_interval(timer);
      reached();
      return;
    }
    if (tries >= 41) {
      timers.clear_interval(timer);
      return;
    }
    tries++;
    seek(pos);
  }, 150);
  return () => timers.clear_interval(timer);
}
