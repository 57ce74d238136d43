// The pieces every window is built from: panels, displays, buttons, title
// bars, window buttons and icons. Coordinates are classic pixels; `c` is a
// Canvas, `P` a palette (palette.mjs).
import { LABEL, TITLE } from './fonts.mjs';
import { pixel_polys } from './pixels.mjs';
import { ellipse, frame, mix, polygon, rect, round_rect, stroke, vgrad } from './raster.mjs';

export function box(c, x, y, w, h, paint, opacity = 1) {
  c.fill([rect(x, y, w, h)], paint, opacity);
}

function outline(c, x, y, w, h, paint, t = 1) {
  c.fill(frame(x, y, w, h, t), paint);
}

// Light on the top and left edges, shade on the bottom and right.
export function bevel(c, x, y, w, h, light, shade) {
  box(c, x, y, w, 1, light);
  box(c, x, y + 1, 1, h - 1, light);
  box(c, x + 1, y + h - 1, w - 1, 1, shade);
  box(c, x + w - 1, y + 1, 1, h - 2, shade);
}

// The window body: a gentle vertical fall from light to dark, framed by a
// dark edge with a lit line inside it.
export function body(c, P, x, y, w, h) {
  box(c, x, y, w, h, vgrad(y, P.body_hi, y + h, P.body_lo));
  outline(c, x, y, w, h, P.edge);
  bevel(c, x + 1, y + 1, w - 2, h - 2, P.bevel_lo, P.edge);
}

// A black display set into the body.
export function display(c, P, x, y, w, h) {
  bevel(c, x, y, w, h, P.edge, P.line);
  box(c, x + 1, y + 1, w - 2, h - 2, P.black);
}

// A groove for sliders: dark inside a thin bevel.
export function groove(c, P, x, y, w, h) {
  bevel(c, x, y, w, h, P.edge, P.bevel);
  box(c, x + 1, y + 1, w - 2, h - 2, P.body_lo);
}

// A push button. state: 'up', 'down' (pressed), 'on' (switched on), 'on_down'.
export function button(c, P, x, y, w, h, state = 'up') {
  const down = state === 'down' || state === 'on_down';
  box(c, x, y, w, h, P.edge);
  const top = down ? P.body_lo : P.face;
  const bottom = down ? P.face_lo : P.body;
  box(c, x + 1, y + 1, w - 2, h - 2, vgrad(y + 1, top, y + h - 1, bottom));
  if (down) bevel(c, x + 1, y + 1, w - 2, h - 2, P.edge, P.face);
  else bevel(c, x + 1, y + 1, w - 2, h - 2, P.line, P.body_lo);
}

// The colour of a button's mark in each state.
export function mark_colour(P, state) {
  if (state === 'on' || state === 'on_down') return P.led;
  return state === 'down' ? P.icon_hi : P.icon;
}

// A small round lamp, lit or dark.
export function lamp(c, P, cx, cy, lit) {
  c.fill([ellipse(cx, cy, 1.5)], lit ? P.led : P.edge);
  if (lit) c.fill([ellipse(cx - 0.4, cy - 0.4, 0.6)], mix(P.led, [255, 255, 255], 0.6));
}

// Label text in small capitals from x, or centred on x, or ending at x.
export function label(c, text, x, y, colour, { centre = false, right = false } = {}) {
  const w = LABEL.measure(text);
  const at = centre ? Math.round(x - w / 2) : right ? x - w : x;
  c.fill(LABEL.polys(text, at, y), colour);
}

function title_text(c, text, cx, y, colour) {
  const at = Math.round(cx - TITLE.measure(text) / 2);
  c.fill(TITLE.polys(text, at, y), colour);
  return [at, at + TITLE.measure(text)];
}

// A title bar band of height h: its gradient, top highlight, dark bottom
// line, and ridges of 1-pixel stripes from x0 to x1 around the title.
export function title_band(c, P, x, y, w, h, active, { text = '', ridges = [x + 4, x + w - 4] } = {}) {
  const top = active ? P.active : P.face;
  const bottom = active ? P.active_lo : P.body_lo;
  box(c, x, y, w, h, vgrad(y, top, y + h, bottom));
  box(c, x, y, w, 1, active ? P.active_line : P.line, 0.7);
  box(c, x, y + h - 1, w, 1, P.edge);
  let gap = null;
  if (text) gap = title_text(c, text, x + w / 2, y + Math.round((h - 5) / 2), active ? P.title_hi : P.title);
  const stripe = active ? P.active_stripe : P.stripe;
  const rows = [];
  for (let r = y + 3; r + 1 <= y + h - 3; r += 2) rows.push(r);
  const spans = gap ? [[ridges[0], gap[0] - 4], [gap[1] + 3, ridges[1]]] : [ridges];
  for (const [a, b] of spans) {
    if (b <= a) continue;
    for (const r of rows) box(c, a, r, b - a, 1, stripe, active ? 0.75 : 1);
  }
}

// A 9 x 9 window button. kind: close, minimize, shade, unshade, options.
// state: 'idle' (window not focused), 'lit' (focused), 'pressed'.
export function window_button(c, P, x, y, kind, state) {
  const [top, bottom, ink] = {
    idle: [P.bevel, P.body_hi, P.icon],
    lit: [P.line_hi, P.face_lo, P.icon_hi],
    pressed: [P.edge, P.face, P.led],
  }[state];
  box(c, x, y, 9, 9, P.black);
  box(c, x + 1, y + 1, 7, 7, vgrad(y + 1, top, y + 8, bottom));
  const p = (px, py) => [x + px, y + py];
  const w = 1.2;
  const marks = {
    close: [stroke([p(2.5, 2.5), p(6.5, 6.5)], w), stroke([p(6.5, 2.5), p(2.5, 6.5)], w)],
    minimize: [stroke([p(2.5, 6.5), p(6.5, 6.5)], w)],
    shade: [stroke([p(2.5, 2.5), p(6.5, 2.5)], w), frame(x + 2, y + 4, 5, 3)],
    unshade: [frame(x + 2, y + 2, 5, 5), stroke([p(2.5, 3.5), p(6.5, 3.5)], w)],
    options: [stroke([p(2.5, 2.5), p(6.5, 2.5)], w), stroke([p(2.5, 4.5), p(6.5, 4.5)], w),
      stroke([p(2.5, 6.5), p(6.5, 6.5)], w)],
  }[kind];
  c.fill(marks.flat(), ink);
}

// Transport icons in a box of about 9 x 9 whose top-left is (x, y).
export function icon(c, kind, x, y, colour) {
  const t = (...pts) => polygon(pts.map(([px, py]) => [x + px, y + py]));
  const r = (px, py, w, h) => rect(x + px, y + py, w, h);
  const shapes = {
    previous: [r(0, 0, 2, 9), t([7, 0], [7, 9], [2, 4.5])],
    play: [t([1, 0], [1, 9], [7, 4.5])],
    pause: [r(1, 0, 3, 9), r(6, 0, 3, 9)],
    stop: [r(0.5, 0.5, 8, 8)],
    next: [t([0, 0], [0, 9], [5, 4.5]), r(5, 0, 2, 9)],
    eject: [t([0, 5], [8, 5], [4, 0]), r(0, 6, 8, 2)],
  }[kind];
  c.fill(shapes, colour);
}

// The small transport marks of the shaded main window and the playlist's
// bottom bar, 5 pixels high.
const MINI_ICONS = {
  previous: ['#...#', '#..##', '#.###', '#..##', '#...#'],
  play: ['#..', '##.', '###', '##.', '#..'],
  pause: ['##.##', '##.##', '##.##', '##.##', '##.##'],
  stop: ['#####', '#####', '#####', '#####', '#####'],
  next: ['#...#', '##..#', '###.#', '##..#', '#...#'],
  eject: ['..#..', '.###.', '#####', '.....', '#####'],
};

// The mark of `kind` centred in the w x h box at (x, y).
export function mini_icon(c, kind, x, y, w, h, colour) {
  const rows = MINI_ICONS[kind];
  c.fill(pixel_polys(rows, x + Math.floor((w - rows[0].length) / 2), y + Math.floor((h - rows.length) / 2)), colour);
}

// A slider knob, w x h, raised; lit when held.
export function knob(c, P, x, y, w, h, held) {
  c.fill([round_rect(x, y, w, h, 2)], P.edge);
  c.fill([round_rect(x + 1, y + 1, w - 2, h - 2, 1.5)],
    vgrad(y + 1, held ? P.active_line : P.line_hi, y + h - 1, held ? P.active : P.face_lo));
  const grip = held ? P.led : P.icon_hi;
  const mid = x + w / 2;
  for (const dx of [-2, 0, 2]) box(c, Math.round(mid + dx - 0.5), y + 3, 1, h - 6, grip, 0.8);
}

// Diagonal ridges of a resize corner whose bottom-right is (x, y).
export function grip(c, P, x, y) {
  for (const d of [3, 6, 9]) {
    c.fill(stroke([[x - d, y - 1.5], [x - 1.5, y - d]], 1), P.line_hi);
  }
}
