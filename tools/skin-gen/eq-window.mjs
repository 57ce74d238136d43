// The equalizer's pictures: EQMAIN (window, title bars, sliders, buttons,
// graph), EQ_EX (the shaded window) and EQC (the compact window of the own
// look, 87 pixels high).
import { body, box, button, display, groove, knob, label, lamp, mark_colour, title_band, window_button } from './parts.mjs';
import { TITLE } from './fonts.mjs';
import { gradient } from './raster.mjs';

const BANDS = ['60', '170', '310', '600', '1K', '3K', '6K', '12K', '14K', '16K'];
const STATES = [['up', 0], ['on', 59], ['down', 118], ['on_down', 177]];

function eq_title(c, P, active) {
  title_band(c, P, 0, 0, 275, 14, active, { text: 'EQUALIZER', ridges: [6, 250] });
  window_button(c, P, 254, 3, 'shade', active ? 'lit' : 'idle');
  window_button(c, P, 264, 3, 'close', active ? 'lit' : 'idle');
}

// The sunken panel the sliders stand in, down to row `bottom`, with its
// lettering. top, h: the sliders' top and height; marks: the rows of the
// +12, 0 and -12 dB labels; names: the row of the band names.
function slider_panel(c, P, { top, h, marks, names, bottom }) {
  groove(c, P, 16, top - 5, 251, bottom - top + 5);
  box(c, 70, top - 2, 1, h + 4, P.edge);
  box(c, 71, top - 2, 1, h + 4, P.bevel_lo);
  ['+12', '0', '-12'].forEach((text, i) => label(c, text, 66, marks[i] + 1, P.icon, { right: true }));
  label(c, 'PREAMP', 28, names, P.icon, { centre: true });
  BANDS.forEach((text, i) => label(c, text, 85 + 18 * i, names, P.icon, { centre: true }));
}

function eq_toggle(c, P, w, text, state) {
  button(c, P, 0, 0, w, 12, state);
  const d = state === 'down' || state === 'on_down' ? 1 : 0;
  lamp(c, P, 5 + d, 6 + d, state === 'on' || state === 'on_down');
  label(c, text, 10 + d, 4 + d, mark_colour(P, state));
}

// One of the 28 slider pictures: the groove lit from the bottom up to the
// knob's middle for the level n / 27.
function slider_frame(c, P, n, h = 63) {
  box(c, 0, 0, 14, h, P.body_lo);
  groove(c, P, 5, 0, 4, h);
  const knob_top = Math.floor((h - 1 - 11) * (1 - n / 27));
  const level = knob_top + 5.5;
  c.at(6, level, 2, h - 1 - level, () => box(c, 0, 0, 2, h, gradient([[0, P.led], [h - level, P.active]])));
  box(c, 1, Math.floor((h - 1) / 2), 2, 1, P.line);
  box(c, 11, Math.floor((h - 1) / 2), 2, 1, P.line);
}

function graph(c, P) {
  box(c, 0, 0, 113, 19, P.black);
  for (let i = 0; i < 10; i++) {
    for (let y = 1; y < 19; y += 2) box(c, 2 + 12 * i, y, 1, 1, P.led_dim);
  }
  for (let x = 0; x < 113; x += 2) box(c, x, 9, 1, 1, P.led_dim);
}

export function draw_eqmain(c, P) {
  box(c, 0, 0, 275, 315, P.body);
  c.at(0, 0, 275, 116, () => {
    body(c, P, 0, 0, 275, 116);
    eq_title(c, P, false);
    slider_panel(c, P, { top: 38, h: 63, marks: [36, 64, 95], names: 104, bottom: 111 });
    display(c, P, 85, 16, 115, 21);
    c.at(21, 38, 14, 63, () => slider_frame(c, P, 13.5));
    for (let i = 0; i < 10; i++) c.at(78 + 18 * i, 38, 14, 63, () => slider_frame(c, P, 13.5));
  });
  c.at(0, 134, 275, 14, () => eq_title(c, P, true));
  c.at(0, 149, 275, 14, () => eq_title(c, P, false));
  window_button(c, P, 0, 116, 'close', 'lit');
  window_button(c, P, 0, 125, 'close', 'pressed');
  for (const [state, dx] of STATES) {
    c.at(10 + dx, 119, 26, 12, () => eq_toggle(c, P, 26, 'ON', state));
    c.at(36 + dx, 119, 32, 12, () => eq_toggle(c, P, 32, 'AUTO', state));
  }
  for (let n = 0; n < 28; n++) {
    c.at(13 + 15 * (n % 14), 164 + 65 * Math.floor(n / 14), 14, 63, () => slider_frame(c, P, n));
  }
  knob(c, P, 0, 164, 11, 11, false);
  knob(c, P, 0, 176, 11, 11, true);
  for (const [y, state] of [[164, 'up'], [176, 'down']]) {
    c.at(224, y, 44, 12, () => {
      button(c, P, 0, 0, 44, 12, state);
      label(c, 'PRESETS', 22 + (state === 'down' ? 1 : 0), 4 + (state === 'down' ? 1 : 0), mark_colour(P, state), { centre: true });
    });
  }
  c.at(0, 294, 113, 19, () => graph(c, P));
  box(c, 115, 294, 1, 19, gradient([[294, P.icon_hi], [303.5, P.led], [313, P.active_line]]));
  box(c, 0, 314, 113, 1, P.black);
  for (let x = 0; x < 113; x += 2) box(c, x, 314, 1, 1, P.line_hi);
}

export function draw_eq_ex(c, P) {
  box(c, 0, 0, 275, 56, P.body);
  for (const [y, active] of [[0, true], [15, false]]) {
    c.at(0, y, 275, 14, () => {
      title_band(c, P, 0, 0, 275, 14, active, { ridges: [212, 250] });
      c.fill(TITLE.polys('EQUALIZER', 8, 5), active ? P.title_hi : P.title);
      groove(c, P, 61, 5, 97, 4);
      groove(c, P, 164, 5, 43, 4);
      window_button(c, P, 254, 3, 'unshade', active ? 'lit' : 'idle');
      window_button(c, P, 264, 3, 'close', active ? 'lit' : 'idle');
    });
  }
  const tints = [P.active_line, P.led, P.active_line];
  for (const x0 of [1, 11]) {
    tints.forEach((tint, i) => c.at(x0 + 3 * i, 30, 3, 7, () => {
      box(c, 0, 0, 3, 7, P.edge);
      box(c, 0.5, 0.5, 2, 6, tint);
    }));
  }
  window_button(c, P, 1, 38, 'shade', 'pressed');
  window_button(c, P, 1, 47, 'unshade', 'pressed');
  window_button(c, P, 11, 38, 'close', 'lit');
  window_button(c, P, 11, 47, 'close', 'pressed');
}

// The compact equalizer: the buttons 11 pixels from the top, the graph at 10,
// the sliders from 31 at 0.73 of their height.
export function draw_eqc(c, P) {
  body(c, P, 0, 0, 275, 87);
  const h = Math.round(63 * 0.73);
  slider_panel(c, P, { top: 31, h, marks: [29, 50, 70], names: 78, bottom: 84 });
  display(c, P, 85, 9, 115, 21);
  c.at(21, 31, 14, h, () => slider_frame(c, P, 13.5, h));
  for (let i = 0; i < 10; i++) c.at(78 + 18 * i, 31, 14, h, () => slider_frame(c, P, 13.5, h));
}
