// Clear text: the main window's marquee and the playlist drawn in a real font
// instead of the skin's bitmap letters. The marquee keeps the player's own
// element (it still takes the seek drag) and lays `vel-marquee` over it.

import { drawing_in_software, page_clock } from '../frames/page-frames.js';
import { ui_settings } from '../settings/settings.js';

const PRODUCT = 'VELMO';
const SEPARATOR = '  ***  ';
const SCROLL_PX_PER_S = 24;
const MIN_LOOP_S = 4;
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
// the gap takes the first text's place when the animation starts over. It
// scrolls only while a song plays (main.css). Drawn in software, it moves in
// whole pixels, so the page repaints it 24 times a second, not at every
// frame of the display.
function draw(el, text) {
  const first = span('mq-t', text);
  el.replaceChildren(first);
  el.style.removeProperty('--shift');
  if (first.offsetWidth <= el.clientWidth) return;
  const gap = span('mq-gap', '***');
  const run = span('mq-run');
  run.append(first, gap, span('mq-t', text));
  el.replaceChildren(run);
  const width = first.offsetWidth + gap.offsetWidth;
  el.style.setProperty('--shift', `-${width}px`);
  run.style.animationDuration = `${marquee_seconds(width)}s`;
  if (drawing_in_software()) run.style.animationTimingFunction = `steps(${Math.max(1, Math.round(width))})`;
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
