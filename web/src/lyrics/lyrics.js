// The lyrics panel: a floating box over the player in the main page, or the
// whole pop-out window, showing the playing song's lyrics in step with the
// music, with the line being sung laid over the visuals if wished. Every
// text from a file, a tag or the lyrics service goes in as text.

import {
  emit,
  listen,
  lyrics_fetch,
  lyrics_get,
  lyrics_save,
  lyrics_scan_start,
  lyrics_scan_state,
  lyrics_scan_stop,
} from '../back-end/bridge.js';
import { DEFAULT_SITE, create_lyrics_state, panel_title, scan_status } from './lyrics-state.js';
import { MAX_LYRIC_LINES } from './lyrics-lrc.js';
import { lyric_rows } from './lyric-rows.js';

const TICK_MS = 200;
const SCAN_READ_MS = 1000;
const HAND_OVER_MS = 250;
const MIN_WIDTH = 220;
const MIN_HEIGHT = 160;
// A moved box keeps this much of itself inside the page, so it can be caught again.
const KEEP_X = 60;
const KEEP_Y = 30;
// The visuals: the largest canvas above this size.
const VISUALS_MIN_W = 160;
const VISUALS_MIN_H = 100;
const OVERLAY_TOP = 0.72;
const OVERLAY_FONT_PER_WIDTH = 1 / 26;
const OVERLAY_FONT_MIN = 14;
const OVERLAY_FONT_MAX = 34;

const HEAD_BUTTONS = [
  ['get', 'GET', "Look this song's lyrics up once and save them beside the song (offline after that)"],
  ['music', 'MUSIC', 'Open your favourite lyrics site for this song (set it with the gear)'],
  ['paste', 'PASTE', 'Paste lyrics you copied - saved beside the song'],
  ['viz', 'ON VISUALS', 'Show the line being sung on the visuals (timed lyrics)'],
  ['popout', 'POP OUT', 'Pop the lyrics out into their own window (e.g. on another screen)'],
  ['gear', '⚙', 'Lyrics settings - and get lyrics for the WHOLE LIBRARY'],
  ['close', 'X', 'Close'],
];
// What only the main page's box has.
const MAIN_ONLY = new Set(['viz', 'popout', 'close']);

const SCAN_HINT =
  'Look up lyrics for every song that has none and save them beside the songs (one song every second or so - ' +
  "it runs in the background, STOP any time, SCAN again carries on). Only songs still missing lyrics are looked up; songs with no lyrics on the site aren't asked again for 90 days.";

function element(tag, cls = '', text = null) {
  const el = document.createElement(tag);
  if (cls) el.className = cls;
  if (text !== null) el.textContent = text;
  return el;
}

function button(label, action, tip = '') {
  const b = element('button', '', label);
  b.type = 'button';
  if (tip) b.title = tip;
  b.addEventListener('click', action);
  return b;
}

const clamp = (v, lo, hi) => Math.min(Math.max(v, lo), hi);

// The visuals' canvas: the largest one on the page big enough to read a line
// on. The backdrop's canvases behind the player may be as large but are not
// the visuals, so they never carry the line.
function visuals_canvas() {
  let best = null;
  let best_area = 0;
  for (const canvas of document.querySelectorAll('canvas')) {
    if (canvas.closest('#vel-backdrop')) continue;
    const r = canvas.getBoundingClientRect();
    if (r.width > VISUALS_MIN_W && r.height > VISUALS_MIN_H && r.width * r.height > best_area) {
      best = r;
      best_area = r.width * r.height;
    }
  }
  return best;
}

// `host`: now, notice, open_url, get, set, and in the main page popout and
// scan_items; in the pop-out fill and no_visuals. Answers toggle and open.
export function LyricsPanel(host) {
  const box = element('vel-lyr');
  const head = element('div', 'lyr-head');
  const title = element('span', 'lyr-title', 'LYRICS');
  const body = element('div', 'lyr-body');
  const buttons = {};
  let drawn_view = '';
  let scan_box = null;
  let overlay = null;
  let overlay_text = null;
  let overlay_frame = null;
  let hand_over = null;
  let scan_timer = null;

  const lyr = create_lyrics_state({
    host,
    cmd: {
      get: lyrics_get,
      save: lyrics_save,
      fetch: (now) => lyrics_fetch(now.path, now.artist, now.title, now.album, now.dur),
      scan_start: lyrics_scan_start,
      scan_stop: lyrics_scan_stop,
      scan_state: lyrics_scan_state,
      emit,
    },
    view: { redraw, mark, overlay: show_overlay, scan_changed },
    timers: { after: (fn, ms) => setTimeout(fn, ms) },
  });
  const s = lyr.state;

  const actions = {
    get: () => lyr.fetch(),
    music: () => lyr.music(),
    paste: () => lyr.paste(),
    viz() {
      host.set({ viz: !host.get().viz });
      redraw();
      tick();
    },
    popout() {
      host.popout();
      hand_over ??= host.follow(() => {
        Promise.resolve(emit('lyr-now', { now: host.now(), set: host.get() })).catch(() => {});
      }, HAND_OVER_MS);
      host.set({ on: false });
      set_shown(false);
    },
    gear: () => lyr.gear(),
    close() {
      host.set({ on: false });
      set_shown(false);
      hide_overlay();
    },
  };
  head.append(title);
  for (const [key, label, tip] of HEAD_BUTTONS) {
    if (host.fill && MAIN_ONLY.has(key)) continue;
    buttons[key] = button(label, actions[key], tip);
    buttons[key].classList.add(`lyr-${key}`);
    head.append(buttons[key]);
  }
  box.append(head, body);
  box.hidden = true;
  if (host.fill) {
    box.classList.add('fill');
  } else {
    const grip = element('div', 'lyr-grip');
    box.append(grip);
    follow_drag(head, (e) => !e.target.closest('button'), start_move);
    follow_drag(grip, () => true, start_resize);
  }
  document.body.append(box);
  const rows = lyric_rows(body, (i) => s.lines[i].s, () => s.cur);

  function show_rows() {
    if (!s.path) {
      body.append(element('p', 'lyr-note', 'Play a song to see its lyrics.'));
    } else if (!s.lines.length && s.fetching) {
      body.append(element('p', 'lyr-note', 'Looking up the lyrics...'));
    } else if (!s.lines.length) {
      body.append(element('p', 'lyr-note', 'No lyrics for this song on this computer yet.'));
      body.append(element('p', 'lyr-note',
        'GET looks them up once and saves them beside the song. MUSIC opens your own lyrics site - copy them there, then PASTE.'));
    } else {
      rows.start(s.lines.length, s.cur);
      if (s.cut) body.append(element('p', 'lyr-note', `These lyrics are cut after ${MAX_LYRIC_LINES.toLocaleString()} lines.`));
    }
  }

  function show_paste() {
    body.append(element('p', 'lyr-hint', 'Paste the lyrics (from any site). Timed lines like [01:23.45] scroll with the song.'));
    const text = element('textarea', 'lyr-paste');
    body.append(text, element('div', 'lyr-row'));
    body.lastChild.append(
      button('SAVE BESIDE THE SONG', () => lyr.save_paste(text.value)),
      button('CANCEL', () => lyr.cancel_paste()),
    );
    text.focus();
  }

  function show_settings() {
    const set = host.get();
    body.append(element('p', 'lyr-hint', 'Your favourite lyrics site - the link MUSIC opens. {artist} and {title} are filled in.'));
    const site = element('input', 'lyr-site');
    site.type = 'text';
    site.value = set.site || DEFAULT_SITE;
    const auto = element('input');
    auto.type = 'checkbox';
    auto.checked = Boolean(set.auto);
    const label = element('label', 'lyr-auto');
    label.append(auto, ' GET lyrics by itself for songs that have none');
    const row = element('div', 'lyr-row');
    row.append(
      button('SAVE', () => lyr.save_settings(site.value, auto.checked)),
      button('DEFAULT', () => lyr.default_settings(auto.checked)),
      button('BACK', () => lyr.back()),
    );
    body.append(site, label, row);
    if (!s.can_scan) {
      scan_box = null;
      return;
    }
    const whole = element('div', 'lyr-scan');
    scan_box = element('div', 'lyr-scan-status');
    const scan_row = element('div', 'lyr-row');
    scan_row.append(button('SCAN & GET LYRICS', () => lyr.scan()), button('STOP', () => lyr.stop_scan()));
    whole.append(element('div', 'lyr-scan-head', 'WHOLE LIBRARY'), element('p', 'lyr-hint', SCAN_HINT), scan_box, scan_row);
    body.append(whole);
    scan_changed();
  }

  // The paste and settings views are built once as they open, so what the
  // user types survives the redraws around it.
  function redraw() {
    follow_scan();
    title.textContent = panel_title(s.song, s.scan);
    buttons.viz?.classList.toggle('on', Boolean(host.get().viz));
    if (s.view === drawn_view && s.view !== 'show') return;
    drawn_view = s.view;
    body.replaceChildren();
    body.classList.toggle('rows', s.view === 'show');
    if (s.view === 'paste') show_paste();
    else if (s.view === 'set') show_settings();
    else show_rows();
    scroll_to(s.cur, 'instant');
  }

  function scan_changed() {
    follow_scan();
    title.textContent = panel_title(s.song, s.scan);
    if (!scan_box || s.view !== 'set') return;
    const status = scan_status(s.scan);
    scan_box.replaceChildren();
    if (!status) return;
    const bar = element('div', 'lyr-bar');
    bar.append(element('div', 'lyr-bar-fill'));
    bar.firstChild.style.width = `${status.pct}%`;
    scan_box.append(bar);
    for (const line of status.lines) scan_box.append(element('div', 'lyr-scan-line', line));
  }

  function scroll_to(index, behavior) {
    if (s.view !== 'show' || box.hidden) return;
    const row = rows.bring(index);
    if (!row) return;
    body.scrollTo({ top: row.offsetTop - (body.clientHeight - row.offsetHeight) / 2, behavior });
  }

  // The centring waits for the next frame, where the page lays itself out
  // anyway, so the tick never forces a layout of its own.
  function mark(before, at) {
    rows.at(before)?.classList.remove('cur');
    rows.at(at)?.classList.add('cur');
    requestAnimationFrame(() => {
      if (s.cur === at) scroll_to(at, 'smooth');
    });
  }

  function hide_overlay() {
    overlay?.classList.remove('on');
  }

  // Placed at the next frame like the centring: finding the visuals reads
  // the page's layout.
  function show_overlay(text) {
    overlay_text = text;
    overlay_frame ??= requestAnimationFrame(place_overlay);
  }

  function place_overlay() {
    overlay_frame = null;
    const text = overlay_text;
    const canvas = host.no_visuals || !host.get().viz || !text ? null : visuals_canvas();
    if (!canvas) {
      hide_overlay();
      return;
    }
    if (!overlay) {
      overlay = element('vel-lyrviz');
      document.body.append(overlay);
    }
    if (overlay.textContent !== text) overlay.textContent = text;
    overlay.style.left = `${canvas.left}px`;
    overlay.style.width = `${canvas.width}px`;
    overlay.style.top = `${canvas.top + canvas.height * OVERLAY_TOP}px`;
    overlay.style.fontSize = `${clamp(canvas.width * OVERLAY_FONT_PER_WIDTH, OVERLAY_FONT_MIN, OVERLAY_FONT_MAX)}px`;
    overlay.classList.add('on');
  }

  // From the first move or resize on, the box is placed by its left and top
  // edges rather than by its distance from the bottom right corner.
  function pin(left, top) {
    box.style.left = `${clamp(left, 0, Math.max(0, innerWidth - KEEP_X))}px`;
    box.style.top = `${clamp(top, 0, Math.max(0, innerHeight - KEEP_Y))}px`;
    box.style.right = 'auto';
    box.style.bottom = 'auto';
  }

  function start_move(press) {
    const r = box.getBoundingClientRect();
    const dx = press.clientX - r.left;
    const dy = press.clientY - r.top;
    return (e) => pin(e.clientX - dx, e.clientY - dy);
  }

  function start_resize(press) {
    const r = box.getBoundingClientRect();
    pin(r.left, r.top);
    return (e) => {
      box.style.width = `${Math.max(MIN_WIDTH, r.width + e.clientX - press.clientX)}px`;
      box.style.height = `${Math.max(MIN_HEIGHT, r.height + e.clientY - press.clientY)}px`;
    };
  }

  function set_shown(on) {
    box.hidden = !on;
    if (!on) return;
    redraw();
    tick();
  }

  function tick() {
    // A closed panel without the overlay has nothing to follow.
    if (!host.fill && box.hidden && !host.get().viz) {
      hide_overlay();
      return;
    }
    lyr.tick();
  }
  host.follow(tick, TICK_MS);

  // The scan's progress is read while it can be seen: the settings view is
  // open or a scan runs in the shown panel.
  function follow_scan() {
    if (scan_timer !== null || box.hidden || (s.view !== 'set' && !s.scan?.running)) return;
    scan_timer = setTimeout(async () => {
      await lyr.read_scan();
      scan_timer = null;
      follow_scan();
    }, SCAN_READ_MS);
  }

  if (!host.fill) {
    const heard = (event, handler) => Promise.resolve(listen(event, handler)).catch(() => {});
    heard('lyr-set', (change) => {
      if (!change || typeof change !== 'object') return;
      const { on: _on, ...keys } = change;
      host.set(keys);
      tick();
    });
    heard('lyr-open', (url) => {
      if (typeof url === 'string') host.open_url(url);
    });
    heard('lyr-notice', (text) => host.notice(String(text ?? ''), 'ok'));
    heard('lyr-scan', () => lyr.scan());
  }

  return {
    // True when the panel is now open.
    toggle() {
      const show = box.hidden;
      host.set({ on: show });
      if (show) lyr.forget();
      set_shown(show);
      return show;
    },
    open: (on = true) => set_shown(on),
  };
}

// Calls start(press) on a primary press on `el` that `accepts`; the function
// it returns follows the pointer until it is released.
function follow_drag(el, accepts, start) {
  el.addEventListener('pointerdown', (press) => {
    if (press.button !== 0 || !accepts(press)) return;
    press.preventDefault();
    const follow = start(press);
    el.setPointerCapture?.(press.pointerId);
    const end = () => {
      el.removeEventListener('pointermove', follow);
      el.removeEventListener('pointerup', end);
      el.removeEventListener('pointercancel', end);
    };
    el.addEventListener('pointermove', follow);
    el.addEventListener('pointerup', end);
    el.addEventListener('pointercancel', end);
  });
}
