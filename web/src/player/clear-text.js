// Clear text: the main window's marquee and the playlist drawn in a real font
// instead of the skin's bitmap letters. The marquee keeps the player's own
// element (it still takes the seek drag) and lays `vel-marquee` over it.

import { drawing_in_software, page_clock, rate } from '../frames/page-frames.js';
import { ui_settings } from '../settings/settings.js';

const PRODUCT = 'VELMO';
const SEPARATOR = '  ***  ';
const SCROLL_PX_PER_S = 24;
const MIN_LOOP_S = 4;
// A longer time between two frames of the scroll counts as this long: a
// hidden or held page does not make the text leap, and a page whose frames
// all come slower (a visualizer drawing in software) still scrolls it.
const SCROLL_GAP_MS = 250;
// What the player library's marquee shows when nothing is loaded: its own
// product name and a version number.
const LIBRARY_PRODUCT_TEXT = /^winamp \d/i;
const DEFAULT_COLOUR = '#00e000';

let last_text = null;
let player = null;

export const clear_text_on = () => ui_settings.clearText !== false;

// The text to show for the library's marquee text: one loop of it, trimmed,
// with the library's own product text replaced by ours.
export function clear_marquee_text(raw) {
  const cut = raw.indexOf(SEPARATOR);
  const text = (cut >= 0 ? raw.slice(0, cut) : raw).trim();
  return LIBRARY_PRODUCT_TEXT.test(text) ? PRODUCT : text;
}

// The loop's length in seconds for a text and gap this wide (page pixels).
export function marquee_seconds(run_width) {
  return Math.max(MIN_LOOP_S, run_width / SCROLL_PX_PER_S);
}

// How far the text has scrolled, in whole page pixels, after `played_ms` of
// play: one loop of `run_width` pixels in `marquee_seconds`.
export function marquee_step(played_ms, run_width) {
  const loops = played_ms / 1000 / marquee_seconds(run_width);
  return Math.floor((loops - Math.floor(loops)) * run_width);
}

// Drawn in software, each step of the scroll is a repaint of the page. The
// stylesheet's animation would step on a timer of its own, 24 times a
// second beside the analyser's 30; here the steps are taken in the frames of
// the page's clock at the analyser's rate, so while a song plays both are
// painted together. Paused or stopped, the text scrolls on in frames of its
// own or of the backdrop's.
function make_clock_scroll(clock = page_clock()) {
  let run = null;
  let width = 0;
  let played = 0;
  let last = null;
  let shown = -1;
  const loop = clock.add({
    fps: rate(30),
    wants: () => run?.isConnected === true && clear_text_on() && !run.closest('.shade'),
    draw(t) {
      if (last != null) played += Math.min(t - last, SCROLL_GAP_MS);
      last = t;
      const step = marquee_step(played, width);
      if (step === shown) return;
      shown = step;
      run.style.transform = `translateX(${-step}px)`;
    },
  });
  return {
    // Scrolls `next_run` (null: nothing to scroll) from its start.
    follow(next_run, run_width = 0) {
      run = next_run;
      width = run_width;
      played = 0;
      last = null;
      shown = -1;
      loop.wake();
    },
  };
}

let clock_scroll = null;

// Switches clear text on or off as the settings say. The player's own
// marquee stops stepping while clear text covers it (patches/webamp.mjs); a
// step makes it look again.
export function apply_clear_text() {
  document.body.classList.toggle('cleartext', clear_text_on());
  last_text = null;
  player?.store.dispatch({ type: 'STEP_MARQUEE' });
}

function span(cls, text) {
  const el = document.createElement('span');
  el.className = cls;
  if (text != null) el.textContent = text;
  return el;
}

// A text wider than the marquee scrolls left without a jump: the copy after
// the gap takes the first text's place when the loop starts over. It scrolls
// by the stylesheet's animation, or drawn in software in whole pixels on the
// page's clock.
function draw(el, text) {
  const first = span('mq-t', text);
  el.replaceChildren(first);
  el.style.removeProperty('--shift');
  clock_scroll ??= make_clock_scroll();
  if (first.offsetWidth <= el.clientWidth) {
    clock_scroll.follow(null);
    return;
  }
  // The loop's length is measured before the run that scrolls it is in the
  // page: an animation drawn on the graphics card keeps the distance it
  // started with, which would be none.
  const gap = span('mq-gap', '***');
  el.append(gap);
  const width = first.offsetWidth + gap.offsetWidth;
  el.style.setProperty('--shift', `-${width}px`);
  const run = span('mq-run');
  run.style.animationDuration = `${marquee_seconds(width)}s`;
  const software = drawing_in_software();
  if (software) run.style.animationName = 'none';
  run.append(first, gap, span('mq-t', text));
  el.replaceChildren(run);
  clock_scroll.follow(software ? run : null, width);
}

function update_clear_marquee(webamp) {
  if (!clear_text_on() || !webamp) return;
  const main = document.querySelector('#webamp #main-window');
  const marquee = main?.querySelector('#marquee');
  if (!marquee) return;
  let el = main.querySelector(':scope > vel-marquee');
  if (!el) {
    el = document.createElement('vel-marquee');
    main.appendChild(el);
    last_text = null;
  }
  el.style.color = webamp.store.getState().display.skinPlaylistStyle?.normal || DEFAULT_COLOUR;
  const text = clear_marquee_text(marquee.textContent ?? '');
  if (text === last_text) return;
  last_text = text;
  draw(el, text);
}

// What the player's marquee text and colour are made of: a change of any of
// them can change the text (the song's number follows its place in the
// list); nothing else can.
function marquee_parts(state) {
  return [state.userInput, state.display, state.windows, state.media.volume, state.media.balance,
    state.equalizer.sliders, state.playlist.currentTrack, state.playlist.trackOrder, state.tracks];
}

// Follows the player's store instead of a timer: a change of the marquee's
// parts redraws it once the player has drawn the change, and an idle player
// costs nothing. Then applies clear text as the settings say.
export function start_clear_marquee(webamp) {
  player = webamp;
  let parts = null;
  let redraw_due = false;
  const redraw = () => {
    redraw_due = false;
    update_clear_marquee(webamp);
  };
  webamp.store.subscribe(() => {
    const next = marquee_parts(webamp.store.getState());
    if (parts && next.every((part, i) => part === parts[i])) return;
    parts = next;
    if (redraw_due) return;
    redraw_due = true;
    page_clock().next_frame(redraw);
  });
  apply_clear_text();
  update_clear_marquee(webamp);
}
