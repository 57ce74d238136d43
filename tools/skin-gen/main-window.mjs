// The main window's pictures: MAIN, TITLEBAR, CBUTTONS, SHUFREP, POSBAR,
// VOLUME, BALANCE, MONOSTER, PLAYPAUS, NUMBERS and TEXT. Positions follow the
// classic layout: the player places each sprite over MAIN where these
// drawings expect it.
import { DIGITS, TEXT_GLYPHS, TITLE } from './fonts.mjs';
import {
  bevel, body, box, button, display, groove, icon, knob, label, lamp, mark_colour, mini_icon, title_band,
  window_button,
} from './parts.mjs';
import { pixel_polys } from './pixels.mjs';
import { hgrad, mix, polygon, rect, round_rect, stroke, vgrad } from './raster.mjs';

// The main window's body colour at its row y, so that sprites laid over it
// (sliders, the position bar) continue its gradient.
const main_body = (P, top) => vgrad(-top, P.body_hi, 116 - top, P.body_lo);

// ---------------------------------------------------------------------------
// TITLEBAR

const TITLE_BUTTONS = [[6, 'options'], [244, 'minimize'], [254, 'shade'], [264, 'close']];

function main_title(c, P, y, active, { shade = false } = {}) {
  c.at(0, y, 275, 14, () => {
    if (!shade) {
      title_band(c, P, 0, 0, 275, 14, active, { text: 'VELMO', ridges: [18, 240] });
    } else {
      title_band(c, P, 0, 0, 275, 14, active, { ridges: [18, 22] });
      c.fill(TITLE.polys('VELMO', 27, 5), active ? P.title_hi : P.title);
      display(c, P, 77, 3, 41, 8);
      // The time's characters stand at 128 to 157, its colon between them.
      display(c, P, 125, 2, 34, 10);
      box(c, 145, 5, 1, 1, P.led);
      box(c, 145, 7, 1, 1, P.led);
      const ink = active ? P.icon_hi : P.icon;
      const marks = [['previous', 169, 7], ['play', 176, 10], ['pause', 186, 9], ['stop', 195, 9], ['next', 204, 10], ['eject', 215, 10]];
      for (const [kind, x, w] of marks) mini_icon(c, kind, x, 2, w, 10, ink);
    }
    for (const [x, kind] of TITLE_BUTTONS) {
      window_button(c, P, x, 3, shade && kind === 'shade' ? 'unshade' : kind, active ? 'lit' : 'idle');
    }
  });
}

const CLUTTER = [['O', 3, 8], ['A', 11, 7], ['I', 18, 7], ['D', 25, 8], ['V', 33, 7]];

function clutter_cell(c, P, letter, h, state) {
  const lit = state === 'on';
  box(c, 0, 0, 8, h, lit ? vgrad(0, P.active, h, P.active_lo) : P.body_lo);
  const ink = lit ? P.led : state === 'off' ? P.face : P.icon;
  label(c, letter, 2, Math.floor((h - 5) / 2), ink);
}

function clutter_bar(c, P, disabled) {
  box(c, 0, 0, 8, 43, P.body_lo);
  bevel(c, 0, 0, 8, 43, P.edge, P.bevel_lo);
  for (const [letter, top, h] of CLUTTER) {
    c.at(0, top, 8, h, () => clutter_cell(c, P, letter, h, disabled ? 'off' : 'idle'));
  }
}

export function draw_titlebar(c, P) {
  box(c, 0, 0, 344, 87, P.body);
  const buttons = [
    [0, 0, 'options', 'lit'], [0, 9, 'options', 'pressed'],
    [9, 0, 'minimize', 'lit'], [9, 9, 'minimize', 'pressed'],
    [0, 18, 'shade', 'lit'], [9, 18, 'shade', 'pressed'],
    [18, 0, 'close', 'lit'], [18, 9, 'close', 'pressed'],
    [0, 27, 'unshade', 'lit'], [9, 27, 'unshade', 'pressed'],
  ];
  for (const [x, y, kind, state] of buttons) window_button(c, P, x, y, kind, state);
  c.at(0, 36, 17, 7, () => shade_position_track(c, P));
  for (const [x, tint] of [[17, P.active_line], [20, P.led], [23, P.active_line]]) {
    c.at(x, 36, 3, 7, () => {
      box(c, 0, 0, 3, 7, P.edge);
      box(c, 0.5, 0.5, 2, 6, tint);
    });
  }
  c.at(27, 0, 275, 87, () => {
    main_title(c, P, 0, true);
    main_title(c, P, 15, false);
    main_title(c, P, 29, true, { shade: true });
    main_title(c, P, 42, false, { shade: true });
    main_title(c, P, 57, true);
    main_title(c, P, 72, false);
  });
  c.at(304, 0, 8, 43, () => clutter_bar(c, P, false));
  c.at(312, 0, 8, 43, () => clutter_bar(c, P, true));
  const selected = [[304, 47], [312, 55], [320, 62], [328, 69], [336, 77]];
  CLUTTER.forEach(([letter, , h], i) => {
    const [x, y] = selected[i];
    c.at(x, y, 8, h, () => clutter_cell(c, P, letter, h, 'on'));
  });
}

function shade_position_track(c, P) {
  box(c, 0, 0, 17, 7, P.black);
  box(c, 1, 3, 15, 1, P.led_dim);
}

// ---------------------------------------------------------------------------
// MAIN

export function draw_main(c, P) {
  body(c, P, 0, 0, 275, 116);
  main_title(c, P, 0, false);
  c.at(10, 22, 8, 43, () => clutter_bar(c, P, false));

  // The time and visuals display, with the colon between minutes and seconds.
  display(c, P, 20, 20, 85, 42);
  box(c, 72, 29, 2, 2, P.led, 0.75);
  box(c, 72, 34, 2, 2, P.led, 0.75);

  display(c, P, 108, 22, 161, 16);
  display(c, P, 108, 40, 21, 12);
  label(c, 'KBPS', 131, 44, P.icon);
  display(c, P, 153, 40, 16, 12);
  label(c, 'KHZ', 171, 44, P.icon);
  display(c, P, 210, 39, 60, 15);

  c.at(107, 57, 68, 13, () => volume_frame(c, P, 0));
  c.at(177, 57, 38, 13, () => c.at(-9, 0, 47, 13, () => balance_frame(c, P, 0)));
  c.at(16, 72, 248, 10, () => position_track(c, P));

  box(c, 12, 85, 251, 1, P.edge);
  box(c, 12, 86, 251, 1, P.bevel_lo);

  // The maker's mark in the place of the about button.
  c.fill([round_rect(252, 90, 15, 17, 3)], P.edge);
  c.fill([round_rect(253, 91, 13, 15, 2.5)], vgrad(91, P.face, 106, P.body_lo));
  c.fill(stroke([[255.5, 94.5], [259.5, 103], [263.5, 94.5]], 2), P.led);
}

// ---------------------------------------------------------------------------
// CBUTTONS, SHUFREP, POSBAR

const TRANSPORT = [['previous', 0, 23], ['play', 23, 23], ['pause', 46, 23], ['stop', 69, 23], ['next', 92, 22]];

export function draw_cbuttons(c, P) {
  box(c, 0, 0, 136, 36, P.body);
  for (const [kind, x, w] of TRANSPORT) {
    for (const [y, down] of [[0, false], [18, true]]) {
      c.at(x, y, w, 18, () => {
        button(c, P, 0, 0, w, 18, down ? 'down' : 'up');
        icon(c, kind, Math.floor((w - 9) / 2) + (down ? 1 : 0), 4.5 + (down ? 1 : 0), down ? P.led : P.icon_hi);
      });
    }
  }
  for (const [y, down] of [[0, false], [16, true]]) {
    c.at(114, y, 22, 16, () => {
      button(c, P, 0, 0, 22, 16, down ? 'down' : 'up');
      icon(c, 'eject', 7 + (down ? 1 : 0), 4 + (down ? 1 : 0), down ? P.led : P.icon_hi);
    });
  }
}

const STATES = ['up', 'down', 'on', 'on_down'];

function toggle(c, P, w, h, state, mark) {
  button(c, P, 0, 0, w, h, state);
  const shift = state === 'down' || state === 'on_down' ? 1 : 0;
  lamp(c, P, 5 + shift, h / 2 + shift, state === 'on' || state === 'on_down');
  mark(shift, mark_colour(P, state));
}

export function draw_shufrep(c, P) {
  box(c, 0, 0, 92, 85, P.body);
  STATES.forEach((state, i) => {
    c.at(0, 15 * i, 28, 15, () => toggle(c, P, 28, 15, state, (d, ink) => {
      // A loop with its arrow head.
      c.fill([round_rect(10 + d, 4 + d, 13, 7, 2.5), round_rect(11 + d, 5 + d, 11, 5, 1.5).reverse()], ink);
      c.fill([polygon([[15 + d, 2 + d], [15 + d, 7 + d], [18.5 + d, 4.5 + d]])], ink);
    }));
    c.at(28, 15 * i, 47, 15, () => toggle(c, P, 47, 15, state, (d, ink) => label(c, 'SHUFFLE', 12 + d, 5 + d, ink)));
  });
  const toggles = [['EQ', 0, 23], ['PL', 23, 23]];
  for (const [text, x] of toggles) {
    for (const [dx, dy, state] of [[0, 61, 'up'], [0, 73, 'on'], [46, 61, 'down'], [46, 73, 'on_down']]) {
      c.at(x + dx, dy, 23, 12, () => toggle(c, P, 23, 12, state, (d, ink) => label(c, text, 10 + d, 4 + d, ink)));
    }
  }
}

function position_track(c, P) {
  box(c, 0, 0, 248, 10, main_body(P, 72));
  groove(c, P, 0, 3, 248, 4);
  for (let x = 31; x < 248; x += 31) box(c, x, 8, 1, 2, P.line, 0.6);
}

export function draw_posbar(c, P) {
  box(c, 0, 0, 307, 10, main_body(P, 72));
  c.at(0, 0, 248, 10, () => position_track(c, P));
  knob(c, P, 248, 0, 29, 10, false);
  knob(c, P, 278, 0, 29, 10, true);
}

// ---------------------------------------------------------------------------
// VOLUME and BALANCE: 28 frames each, 15 pixels apart.

function volume_frame(c, P, i) {
  box(c, 0, 0, 68, 13, main_body(P, 57));
  const wedge = () => [polygon([[2, 10], [65, 10], [65, 2]])];
  c.fill([polygon([[1, 11], [66, 11], [66, 1]])], P.edge);
  c.fill(wedge(), P.face_lo);
  const reach = 2 + (63 * i) / 27;
  c.at(0, 0, reach, 13, () => c.fill(wedge(), hgrad(2, mix(P.led, P.body, 0.6), 65, P.led)));
}

function balance_frame(c, P, i) {
  box(c, 9, 0, 38, 13, main_body(P, 57));
  groove(c, P, 10, 4, 36, 5);
  const half = (16 * i) / 27;
  c.at(28 - half, 0, 2 * half, 13, () => box(c, 0, 5, 2 * half, 3, P.led));
  box(c, 27.5, 3, 1, 7, i === 0 ? P.led : P.icon_hi);
}

export function draw_volume(c, P) {
  box(c, 0, 0, 68, 433, P.body);
  for (let i = 0; i < 28; i++) c.at(0, 15 * i, 68, 13, () => volume_frame(c, P, i));
  knob(c, P, 15, 422, 14, 11, false);
  knob(c, P, 0, 422, 14, 11, true);
}

export function draw_balance(c, P) {
  box(c, 0, 0, 47, 433, P.body);
  for (let i = 0; i < 28; i++) c.at(0, 15 * i, 47, 13, () => balance_frame(c, P, i));
  knob(c, P, 15, 422, 14, 11, false);
  knob(c, P, 0, 422, 14, 11, true);
}

// ---------------------------------------------------------------------------
// The displays' sprites: MONOSTER, PLAYPAUS, NUMBERS, TEXT

export function draw_monoster(c, P) {
  box(c, 0, 0, 56, 24, P.black);
  const dim = P.led_dim;
  for (const [y, lit] of [[0, true], [12, false]]) {
    label(c, 'STEREO', 14.5, y + 4, lit ? P.led : dim, { centre: true });
    label(c, 'MONO', 29 + 13.5, y + 4, lit ? P.led : dim, { centre: true });
  }
}

export function draw_playpaus(c, P) {
  box(c, 0, 0, 48, 9, P.black);
  const ink = P.led;
  c.fill([polygon([[2, 1], [2, 8], [7, 4.5]])], ink);
  c.fill([rect(10, 1, 3, 7), rect(14, 1, 3, 7)], ink);
  c.fill([rect(20, 2, 5, 5)], mix(ink, P.black, 0.3));
  c.fill([rect(39, 1, 3, 7)], mix(ink, P.black, 0.2));
}

export function draw_numbers(c, P) {
  box(c, 0, 0, 108, 13, P.black);
  DIGITS.forEach((rows, i) => c.fill(pixel_polys(rows, 9 * i, 0), P.led));
}

// Where each character sits in TEXT: the classic text-font map.
const TEXT_ROWS = [
  'abcdefghijklmnopqrstuvwxyz"@\u0000\u0000 ',
  '0123456789\u2026.:()-\'!_+\\/[]^&%,=$#',
  '\u00c5\u00d6\u00c4?*',
];

export function draw_text(c, P) {
  box(c, 0, 0, 155, 18, P.black);
  TEXT_ROWS.forEach((row, r) => [...row].forEach((ch, col) => {
    if (ch === '\u0000' || ch === ' ') return;
    c.fill(pixel_polys(TEXT_GLYPHS[ch.toUpperCase()] ?? TEXT_GLYPHS[ch], 5 * col, 6 * r), P.led);
  }));
}
