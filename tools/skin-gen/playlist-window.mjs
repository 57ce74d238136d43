// PLEDIT: the playlist window's frame pieces, its shaded form, scroll knob,
// bottom bar with the menu buttons, and the menus' items.
import { bevel, box, button, display, grip, knob, label, mini_icon, title_band, window_button } from './parts.mjs';
import { vgrad } from './raster.mjs';

// The body below a 14-pixel title band, down to the top of the list, whose
// dark top edge runs on row 19 from x0 to x1.
function top_rest(c, P, w, x0, x1) {
  box(c, 0, 14, w, 6, vgrad(14, P.body_hi, 20, P.body));
  if (x1 > x0) box(c, x0, 19, x1 - x0, 1, P.edge);
}

function top_pieces(c, P, active) {
  // Left corner.
  c.at(0, 0, 25, 20, () => {
    title_band(c, P, 0, 0, 25, 14, active, { ridges: [5, 25] });
    top_rest(c, P, 25, 11, 25);
    left_side(c, P, 20);
  });
  // Title.
  c.at(26, 0, 100, 20, () => {
    title_band(c, P, 0, 0, 100, 14, active, { text: 'PLAYLIST', ridges: [0, 100] });
    top_rest(c, P, 100, 0, 100);
  });
  // Tile.
  c.at(127, 0, 25, 20, () => {
    title_band(c, P, 0, 0, 25, 14, active, { ridges: [0, 25] });
    top_rest(c, P, 25, 0, 25);
  });
  // Right corner, with the shade and close buttons.
  c.at(153, 0, 25, 20, () => {
    title_band(c, P, 0, 0, 25, 14, active, { ridges: [0, 2] });
    top_rest(c, P, 25, 0, 5);
    right_side(c, P, 20, 5);
    window_button(c, P, 4, 3, 'shade', active ? 'lit' : 'idle');
    window_button(c, P, 14, 3, 'close', active ? 'lit' : 'idle');
  });
}

// The left side of the frame, h high, with the list's border at x 11.
function left_side(c, P, h, from = 14) {
  box(c, 0, 0, 1, h, P.edge);
  box(c, 1, from, 1, h - from, P.bevel_lo);
  box(c, 11, from === 0 ? 0 : 19, 1, from === 0 ? h : h - 19, P.edge);
}

// The right side of the frame, h high, starting at x0 of the piece: the
// list's lit border, the scroll groove and the outer edge.
function right_side(c, P, h, x0, from = 14) {
  const top = from === 0 ? 0 : 19;
  box(c, x0, top, 1, h - top, P.line);
  box(c, x0 + 19, 0, 1, h, P.edge);
  box(c, x0 + 18, from, 1, h - from, P.body_lo);
}

function middle_tiles(c, P) {
  c.at(0, 42, 12, 29, () => {
    box(c, 0, 0, 12, 29, P.body);
    left_side(c, P, 29, 0);
  });
  c.at(31, 42, 20, 29, () => {
    box(c, 0, 0, 20, 29, P.body);
    right_side(c, P, 29, 0, 0);
    box(c, 5, 0, 8, 29, P.body_lo);
    box(c, 4, 0, 1, 29, P.edge);
    box(c, 13, 0, 1, 29, P.bevel);
  });
  for (const [x, held] of [[52, false], [61, true]]) {
    c.at(x, 53, 8, 18, () => knob(c, P, 0, 0, 8, 18, held));
  }
  window_button(c, P, 52, 42, 'close', 'pressed');
  window_button(c, P, 62, 42, 'shade', 'pressed');
  window_button(c, P, 150, 42, 'unshade', 'pressed');
}

function shade_pieces(c, P) {
  c.at(72, 42, 25, 14, () => {
    title_band(c, P, 0, 0, 25, 14, false, { ridges: [0, 0] });
    box(c, 0, 0, 1, 14, P.edge);
  });
  c.at(72, 57, 25, 14, () => title_band(c, P, 0, 0, 25, 14, false, { ridges: [0, 0] }));
  for (const [y, active] of [[42, true], [57, false]]) {
    c.at(99, y, 50, 14, () => {
      title_band(c, P, 0, 0, 50, 14, false, { ridges: [0, 0] });
      for (let d = 0; d < 3; d++) box(c, 23 + 2 * d, 9 - 2 * d, 5 - 2 * d, 1, P.line_hi);
      window_button(c, P, 29, 3, 'unshade', active ? 'lit' : 'idle');
      window_button(c, P, 39, 3, 'close', active ? 'lit' : 'idle');
      box(c, 49, 0, 1, 14, P.edge);
    });
  }
}

// The bottom bar's body: the list's lit bottom border on row 0 from x0 to x1.
function bottom_body(c, P, w, x0, x1) {
  box(c, 0, 0, w, 38, vgrad(0, P.body, 38, P.body_lo));
  if (x1 > x0) box(c, x0, 0, x1 - x0, 1, P.line);
  box(c, 0, 37, w, 1, P.edge);
}

function menu_face(c, P, text, lit) {
  if (lit) {
    box(c, 0, 0, 22, 18, P.edge);
    box(c, 1, 1, 20, 16, vgrad(1, P.active, 17, P.active_lo));
    bevel(c, 1, 1, 20, 16, P.active_line, P.edge);
  } else {
    button(c, P, 0, 0, 22, 18, 'up');
  }
  label(c, text, 11, 7, lit ? P.led : P.icon_hi, { centre: true });
}

const MENUS = [
  [0, ['URL', 'DIR', 'FILE'], 48],
  [54, ['ALL', 'CROP', 'SEL', 'MISC'], 100],
  [104, ['INV', 'NONE', 'ALL'], 150],
  [154, ['SORT', 'INFO', 'OPTS'], 200],
  [204, ['NEW', 'SAVE', 'LOAD'], 250],
];

function menus(c, P) {
  for (const [x, items, bar] of MENUS) {
    items.forEach((text, i) => {
      c.at(x, 111 + 19 * i, 22, 18, () => menu_face(c, P, text, false));
      c.at(x + 23, 111 + 19 * i, 22, 18, () => menu_face(c, P, text, true));
    });
    const h = items.length * 18;
    box(c, bar, 111, 3, h, P.edge);
    box(c, bar + 1, 111, 1, h, vgrad(111, P.active_line, 111 + h, P.active));
  }
}

function bottom_pieces(c, P) {
  c.at(179, 0, 25, 38, () => bottom_body(c, P, 25, 0, 25));
  c.at(205, 0, 75, 38, () => {
    bottom_body(c, P, 75, 0, 75);
    display(c, P, 1, 10, 73, 20);
  });
  c.at(0, 72, 125, 38, () => {
    bottom_body(c, P, 125, 12, 125);
    box(c, 0, 0, 1, 38, P.edge);
    box(c, 1, 0, 1, 37, P.bevel_lo);
    box(c, 11, 0, 1, 1, P.edge);
    ['ADD', 'REM', 'SEL', 'MISC'].forEach((text, i) => c.at(14 + 29 * i, 8, 22, 18, () => menu_face(c, P, text, false)));
  });
  c.at(126, 72, 150, 38, () => {
    bottom_body(c, P, 150, 0, 130);
    box(c, 149, 0, 1, 38, P.edge);
    box(c, 130, 0, 1, 1, P.line);
    // The running time's 18 characters from (7, 10); the play time's five
    // from (67, 23), with its colon.
    display(c, P, 5, 8, 94, 12);
    display(c, P, 64, 21, 34, 10);
    box(c, 84, 24, 1, 1, P.led);
    box(c, 84, 26, 1, 1, P.led);
    ['previous', 'play', 'pause', 'stop', 'next', 'eject'].forEach((kind, i) => mini_icon(c, kind, 3 + 10 * i, 22, 10, 10, P.icon_hi));
    c.at(106, 8, 22, 18, () => menu_face(c, P, 'LIST', false));
    grip(c, P, 148, 36);
  });
}

export function draw_pledit(c, P) {
  box(c, 0, 0, 280, 186, P.body);
  c.at(0, 0, 178, 20, () => top_pieces(c, P, true));
  c.at(0, 21, 178, 20, () => top_pieces(c, P, false));
  middle_tiles(c, P);
  shade_pieces(c, P);
  bottom_pieces(c, P);
  menus(c, P);
}
