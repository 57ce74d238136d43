// Pixel art that stays crisp at 1x and turns smooth at 4x: every lit pixel is
// a node, and nodes that touch are joined by strokes one pixel wide (diagonal
// neighbours only where no straight neighbour joins them already). At 1x the
// strokes light exactly the drawn pixels; at 4x they are rounded lines.
import { capsule, ellipse } from './raster.mjs';

const R = 0.5;

// rows: strings, '#' for a lit pixel; (x, y) the top-left of the picture.
export function pixel_polys(rows, x = 0, y = 0) {
  const on = (i, j) => j >= 0 && j < rows.length && rows[j][i] === '#';
  const node = (i, j) => [x + i + 0.5, y + j + 0.5];
  const polys = [];
  for (let j = 0; j < rows.length; j++) {
    for (let i = 0; i < rows[j].length; i++) {
      if (!on(i, j)) continue;
      let joined = false;
      const join = (di, dj) => {
        polys.push(...capsule(node(i, j), node(i + di, j + dj), R));
        joined = true;
      };
      if (on(i + 1, j)) join(1, 0);
      if (on(i, j + 1)) join(0, 1);
      if (on(i + 1, j + 1) && !on(i + 1, j) && !on(i, j + 1)) join(1, 1);
      if (on(i - 1, j + 1) && !on(i - 1, j) && !on(i, j + 1)) join(-1, 1);
      const alone = !joined && !on(i - 1, j) && !on(i, j - 1) &&
        !(on(i - 1, j - 1) && !on(i - 1, j) && !on(i, j - 1)) &&
        !(on(i + 1, j - 1) && !on(i + 1, j) && !on(i, j - 1));
      if (alone) polys.push(ellipse(...node(i, j), R));
    }
  }
  return polys;
}

// A pixel font: glyphs (rows of '#'), their height, the gap after each glyph.
export function make_font(glyphs, { gap = 1, fallback = ' ' } = {}) {
  const height = Math.max(...Object.values(glyphs).map((g) => g.length));
  const glyph = (ch) => glyphs[ch] ?? glyphs[ch.toUpperCase()] ?? glyphs[fallback];
  const width_of = (ch) => Math.max(0, ...glyph(ch).map((r) => r.length));
  return {
    height,
    glyph,
    measure: (text) => [...text].reduce((w, ch, i) => w + width_of(ch) + (i ? gap : 0), 0),
    // The polygons of the text with its top-left at (x, y).
    polys(text, x, y) {
      const polys = [];
      let at = x;
      for (const ch of text) {
        polys.push(...pixel_polys(glyph(ch), at, y));
        at += width_of(ch) + gap;
      }
      return polys;
    },
  };
}
