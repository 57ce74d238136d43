// Pixel work of the HD engine on plain arrays: the Scale2x doubling, the
// recolouring of a sprite to a skin's palette, and the palette taken from
// the main window's picture. Pixels are 32-bit words as a Uint32Array view
// of canvas RGBA bytes gives them on a little-endian machine: red in the low
// byte, alpha in the high one.

const red = (w) => w & 255;
const green = (w) => (w >>> 8) & 255;
const blue = (w) => (w >>> 16) & 255;
const alpha = (w) => w >>> 24;
const word = (r, g, b, a) => ((a << 24) | (b << 16) | (g << 8) | r) >>> 0;

export function luma([r, g, b]) {
  return 0.299 * r + 0.587 * g + 0.114 * b;
}

// One Scale2x pass: each pixel E becomes four, each taking a neighbour's
// colour where an edge runs through the corner. Neighbours outside the
// picture count as E itself; pixels compare as whole words, alpha included.
export function scale2x(src, w, h) {
  const out = new Uint32Array(w * h * 4);
  const w2 = w * 2;
  for (let y = 0; y < h; y++) {
    for (let x = 0; x < w; x++) {
      const e = src[y * w + x];
      const b = y > 0 ? src[(y - 1) * w + x] : e;
      const d = x > 0 ? src[y * w + x - 1] : e;
      const f = x < w - 1 ? src[y * w + x + 1] : e;
      const hh = y < h - 1 ? src[(y + 1) * w + x] : e;
      const at = y * 2 * w2 + x * 2;
      out[at] = d === b && d !== hh && b !== f ? b : e;
      out[at + 1] = b === f && b !== d && f !== hh ? f : e;
      out[at + w2] = hh === d && hh !== f && d !== b ? d : e;
      out[at + w2 + 1] = f === hh && f !== b && hh !== d ? hh : e;
    }
  }
  return out;
}

// Scale 1 leaves the picture as it is; scale 4 doubles it twice.
export function upscale_words(src, w, h, scale) {
  if (scale !== 4) return src;
  return scale2x(scale2x(src, w, h), w * 2, h * 2);
}

// Maps each opaque or translucent pixel's brightness onto the palette's
// dark -> mid -> light stops; fully transparent pixels stay as they are.
export function recolour_to_palette(words, palette) {
  const stops = [palette.dark, palette.mid, palette.light];
  for (let i = 0; i < words.length; i++) {
    const w = words[i];
    const a = alpha(w);
    if (a === 0) continue;
    const l = (luma([red(w), green(w), blue(w)]) / 255) * 2;
    const k = l < 1 ? 0 : 1;
    const f = l - k;
    const from = stops[k];
    const to = stops[Math.min(2, k + 1)];
    const c = (n) => Math.round(from[n] + (to[n] - from[n]) * f);
    words[i] = word(c(0), c(1), c(2), a);
  }
  return words;
}

const MIN_SAMPLES = 20;

// The palette of a picture from its RGBA bytes: every third pixel that is
// at least mostly opaque, sorted by brightness; dark, mid and light at the
// 5th, 50th and 95th percentile, and for text the most colourful of the
// brighter 40 %. Too few samples give none.
export function palette_from_pixels(rgba) {
  const samples = [];
  for (let p = 0; p * 4 < rgba.length; p += 3) {
    const i = p * 4;
    if (rgba[i + 3] < 200) continue;
    const rgb = [rgba[i], rgba[i + 1], rgba[i + 2]];
    samples.push({ rgb, y: luma(rgb) });
  }
  const n = samples.length;
  if (n < MIN_SAMPLES) return null;
  samples.sort((a, b) => a.y - b.y);
  const q = (p) => samples[Math.min(n - 1, Math.floor(n * p))].rgb;
  const chroma = ([r, g, b]) => Math.max(r, g, b) - Math.min(r, g, b);
  let text = null;
  for (let i = Math.floor(n * 0.6); i < n; i++) {
    if (text === null || chroma(samples[i].rgb) > chroma(text)) text = samples[i].rgb;
  }
  return { dark: q(0.05), mid: q(0.5), light: q(0.95), text };
}
