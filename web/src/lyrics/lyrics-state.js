// What the lyrics panel does apart from drawing: which song it shows, its
// lines and the one being sung, looking lyrics up and saving them, its
// settings and the whole-library scan. The drawing side hands in `view`
// ({redraw, mark, overlay, scan_changed}); the commands come in as `cmd`, so
// the same logic serves the main page and the pop-out.

import { line_at, parse_lrc } from './lyrics-lrc.js';
import { WEB_SEARCH_HOST } from '../top-bar/web-addresses.js';

export const DEFAULT_SITE = `https://${WEB_SEARCH_HOST}/search?q={artist}+{title}+lyrics`;
// The pop-out asks the main page to start the scan, so the state it reads
// back must wait until the main page has done so.
const POPOUT_SCAN_READ_MS = 1500;
const STOP_READ_MS = 800;

const error_text = (e) => (typeof e === 'string' ? e : String(e?.message ?? e));

function song_title(now) {
  if (!now) return 'LYRICS';
  return now.artist ? `${now.artist} - ${now.title}` : now.title;
}

function scan_percent(scan) {
  return scan.total > 0 ? Math.round((scan.done / scan.total) * 100) : 0;
}

export function panel_title(now, scan) {
  const song = song_title(now);
  return scan?.running ? `SCAN ${scan_percent(scan)}% · ${song}` : song;
}

// The scan's progress as {pct, lines} for the settings view; null when no
// state was read or the scan neither runs nor has anything to say.
export function scan_status(scan, number = (n) => Number(n).toLocaleString()) {
  if (!scan || (!scan.running && !scan.msg)) return null;
  const pct = scan_percent(scan);
  const lines = [];
  if (scan.running) lines.push(`${number(scan.done)} of ${number(scan.total)} (${pct}%) - ${scan.current}`);
  let counts = `${number(scan.found)} found and saved · ${number(scan.had)} already had · ${number(scan.missed)} not on the site`;
  if (scan.failed) counts += ` · ${number(scan.failed)} couldn't`;
  lines.push(counts, scan.msg);
  return { pct, lines };
}

// The address of the user's lyrics site for the song.
export function site_address(template, now) {
  return (template || DEFAULT_SITE)
    .replaceAll('{artist}', encodeURIComponent(now.artist))
    .replaceAll('{title}', encodeURIComponent(now.title));
}

// The library listing's rows as the scan's items. The back end refuses an
// item whose duration is no number, and the listing writes an unknown one
// as null.
export function scan_items(tracks) {
  return (tracks ?? [])
    .filter((row) => typeof row?.p === 'string' && row.p !== '')
    .map((row) => ({
      p: row.p,
      a: row.a ?? '',
      t: row.t ?? '',
      al: row.al ?? '',
      d: Number.isFinite(row.d) ? row.d : 0,
    }));
}

// `host` is the page's side (the main page's or the pop-out's callbacks),
// `timers.after(fn, ms)` a one-off timer.
export function create_lyrics_state({ host, cmd, view, timers }) {
  const s = {
    path: '',
    song: null,
    lines: [],
    synced: false,
    cut: false,
    cur: -1,
    fetching: false,
    fetch_path: '',
    view: 'show',
    auto_path: '',
    scan: null,
    can_scan: Boolean(host.scan_items || host.fill),
  };

  function take_text(text) {
    ({ lines: s.lines, synced: s.synced, cut: s.cut } = parse_lrc(text));
    s.cur = -1;
  }

  async function load(now) {
    const path = now?.path ?? '';
    s.path = path;
    s.song = now;
    s.lines = [];
    s.synced = false;
    s.cut = false;
    s.cur = -1;
    if (s.view !== 'set') s.view = 'show';
    view.redraw();
    if (!path) return;
    const stored = await cmd.get(path).catch(() => null);
    // A GET pressed while the stored lyrics were read has the newer answer.
    if (s.path !== path || s.lines.length || (s.fetching && s.fetch_path === path)) return;
    take_text(stored?.text);
    view.redraw();
    if (!s.lines.length && host.get().auto && path !== s.auto_path && !s.fetching) {
      s.auto_path = path;
      await fetch(true);
    }
  }

  // An automatic fetch stays quiet about failures: most songs simply have
  // no lyrics on the site.
  async function fetch(auto = false) {
    const now = host.now();
    if (!now?.path || s.fetching) return;
    s.fetching = true;
    s.fetch_path = now.path;
    view.redraw();
    try {
      const found = await cmd.fetch(now);
      if (s.path === now.path) take_text(found?.text);
      host.notice(found?.file
        ? `Lyrics saved beside the song: ${now.title}`
        : `Lyrics found for ${now.title} (couldn't save them beside the song)`);
    } catch (e) {
      if (!auto) host.notice(error_text(e), 'warn');
    } finally {
      s.fetching = false;
      view.redraw();
    }
  }

  function tick() {
    const now = host.now();
    if ((now?.path ?? '') !== s.path) {
      load(now);
      return;
    }
    s.song = now;
    if (!s.synced || !now) {
      view.overlay(null);
      return;
    }
    const at = line_at(s.lines, now.pos);
    if (at !== s.cur) {
      const before = s.cur;
      s.cur = at;
      if (s.view === 'show') view.mark(before, at);
    }
    view.overlay(s.lines[at]?.s ?? null);
  }

  function to_view(name) {
    s.view = name;
    view.redraw();
  }

  const reload = () => load(host.now());

  // A failed save still shows the text: the user sees what was pasted and
  // the reason it was not kept.
  async function save_paste(text) {
    const path = s.path;
    if (!String(text ?? '').trim() || !path) {
      to_view('show');
      return;
    }
    try {
      await cmd.save(path, text);
      host.notice('Lyrics saved beside the song');
    } catch (e) {
      host.notice(error_text(e), 'warn');
    }
    if (s.path !== path) return;
    take_text(text);
    to_view('show');
  }

  function music() {
    const now = host.now();
    if (!now) host.notice('Play a song first', 'warn');
    else host.open_url(site_address(host.get().site, now));
  }

  function store_settings(change) {
    host.set(change);
    host.notice('Lyrics settings saved');
    s.view = 'show';
    reload();
  }

  async function read_scan() {
    if (!s.can_scan) return;
    try {
      s.scan = await cmd.scan_state();
      view.scan_changed();
    } catch {
      // The last state read stays on show.
    }
  }

  async function scan() {
    if (!host.scan_items) {
      Promise.resolve(cmd.emit('lyr-scan')).catch(() => {});
      timers.after(read_scan, POPOUT_SCAN_READ_MS);
      return;
    }
    const items = host.scan_items();
    if (!items.length) {
      host.notice('The library is empty or still loading', 'warn');
      return;
    }
    try {
      await cmd.scan_start(items);
      host.notice('Lyrics scan started - only songs without lyrics are looked up (the count is under SCAN)');
    } catch (e) {
      host.notice(error_text(e), 'warn');
    }
    await read_scan();
  }

  function stop_scan() {
    Promise.resolve(cmd.scan_stop()).catch(() => {});
    timers.after(read_scan, STOP_READ_MS);
  }

  return {
    state: s,
    tick,
    fetch: () => fetch(false),
    music,
    paste: () => to_view('paste'),
    save_paste,
    cancel_paste() {
      s.view = 'show';
      reload();
    },
    gear() {
      if (s.view === 'set') {
        to_view('show');
        return;
      }
      to_view('set');
      read_scan();
    },
    save_settings: (site, auto) => store_settings({ site: site.trim() || DEFAULT_SITE, auto }),
    default_settings: (auto) => store_settings({ site: DEFAULT_SITE, auto }),
    back() {
      s.view = 'show';
      reload();
    },
    scan,
    stop_scan,
    read_scan,
    // The next tick loads the song again, whatever it is.
    forget() {
      s.path = null;
    },
  };
}
