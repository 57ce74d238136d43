// GEN: the frame of the visuals window and the letters of its title.
// The player finds the letters by scanning rows 88 (focused) and 96 from
// x 1: a letter runs until the colour of the pixel at x 0 comes back. So the
// letters' cells are never black on their top row, and the column after
// each letter, and x 0, are black.
import { TITLE_GLYPHS } from './fonts.mjs';
import { box, grip, title_band, window_button } from './parts.mjs';
import { pixel_polys } from './pixels.mjs';
import { vgrad } from './raster.mjs';

const GEN_LETTERS = 'ABCDEFGHIJKLMNOPQRSTUVWXYZ';

// x and width of each letter: each starts one pixel after the previous ends.
export function gen_letter_boxes() {
  let x = 1;
  return [...GEN_LETTERS].map((letter) => {
    const w = TITLE_GLYPHS[letter][0].length;
    const at = x;
    x += w + 1;
    return [letter, at, w];
  });
}

// The frame below the band: the body, and the visuals' dark top edge on row
// 19 from x0 to x1.
function top_rest(c, P, x0, x1) {
  box(c, 0, 14, 25, 6, vgrad(14, P.body_hi, 20, P.body));
  if (x1 > x0) box(c, x0, 19, x1 - x0, 1, P.edge);
}

// The six top pieces in the library's order: their ridges, the span of the
// visuals' top edge on row 19, and what the corners add.
function top_row(c, P, active) {
  const pieces = [
    [[5, 25], [11, 25], () => {
      box(c, 0, 0, 1, 20, P.edge);
      box(c, 1, 14, 1, 6, P.bevel_lo);
      box(c, 10, 19, 1, 1, P.edge);
    }],
    [[0, 21], [0, 25]],  // left of the title
    [[0, 0], [0, 25]],   // behind the title
    [[4, 25], [0, 25]],  // right of the title
    [[0, 25], [0, 25]],  // the fill on both sides
    [[0, 11], [0, 17], () => {
      box(c, 17, 19, 1, 1, P.line);
      box(c, 24, 0, 1, 20, P.edge);
      box(c, 23, 14, 1, 6, P.body_lo);
      window_button(c, P, 14, 3, 'close', active ? 'lit' : 'idle');
    }],
  ];
  pieces.forEach(([ridges, [x0, x1], extra], i) => c.at(26 * i, 0, 25, 20, () => {
    title_band(c, P, 0, 0, 25, 14, active, { ridges });
    top_rest(c, P, x0, x1);
    extra?.();
  }));
}

function left_side(c, P, h) {
  box(c, 0, 0, 11, h, P.body);
  box(c, 0, 0, 1, h, P.edge);
  box(c, 1, 0, 1, h, P.bevel_lo);
  box(c, 10, 0, 1, h, P.edge);
}

function right_side(c, P, h) {
  box(c, 0, 0, 8, h, P.body);
  box(c, 0, 0, 1, h, P.line);
  box(c, 6, 0, 1, h, P.body_lo);
  box(c, 7, 0, 1, h, P.edge);
}

function bottom(c, P, w, x0, x1) {
  box(c, 0, 0, w, 14, vgrad(0, P.body, 14, P.body_lo));
  if (x1 > x0) box(c, x0, 0, x1 - x0, 1, P.line);
  box(c, 0, 13, w, 1, P.edge);
}

function letters(c, P, y, active) {
  box(c, 0, y, 194, 7, P.black);
  const top = active ? P.active : P.face;
  const low = active ? P.active_lo : P.body_lo;
  for (const [letter, x, w] of gen_letter_boxes()) {
    c.at(x, y, w, 7, () => {
      // The band's colours on the rows the title stands on (2 to 8).
      box(c, 0, 0, w, 7, vgrad(-2, top, 12, low));
      c.fill(pixel_polys(TITLE_GLYPHS[letter], 0, 1), active ? P.title_hi : P.title);
    });
  }
}

export function draw_gen(c, P) {
  box(c, 0, 0, 194, 109, P.body);
  c.at(0, 0, 155, 20, () => top_row(c, P, true));
  c.at(0, 21, 155, 20, () => top_row(c, P, false));
  c.at(0, 42, 125, 14, () => {
    bottom(c, P, 125, 11, 125);
    box(c, 0, 0, 1, 14, P.edge);
    box(c, 1, 0, 1, 13, P.bevel_lo);
    box(c, 10, 0, 1, 1, P.edge);
  });
  c.at(0, 57, 125, 14, () => {
    bottom(c, P, 125, 0, 117);
    box(c, 117, 0, 1, 1, P.line);
    box(c, 124, 0, 1, 14, P.edge);
    grip(c, P, 123, 12);
  });
  c.at(127, 72, 25, 14, () => bottom(c, P, 25, 0, 25));
  c.at(127, 42, 11, 29, () => left_side(c, P, 29));
  c.at(158, 42, 11, 24, () => left_side(c, P, 24));
  c.at(139, 42, 8, 29, () => right_side(c, P, 29));
  c.at(170, 42, 8, 24, () => right_side(c, P, 24));
  window_button(c, P, 148, 42, 'close', 'pressed');
  letters(c, P, 88, true);
  letters(c, P, 96, false);
}
