// Text that stays readable on the skin's colours: the contrast ratio of two
// colours as the web's accessibility guidelines measure it, and a text
// colour moved darker or lighter, keeping its hue, until it stands out
// 4.5 : 1 from the background it is drawn on. Skins pick their colours for
// the player's own pictures; on the page's buttons and menus the same
// colours can fall far short (cyan text on a light grey button).

const MIN_CONTRAST = 4.5;

function linear(channel) {
  const c = channel / 255;
  return c <= 0.04045 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
}

function luminance([r, g, b]) {
  return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
}

export function contrast_ratio(a, b) {
  const [hi, lo] = [luminance(a), luminance(b)].sort((x, y) => y - x);
  return (hi + 0.05) / (lo + 0.05);
}

function to_hsl([r, g, b]) {
  const [R, G, B] = [r / 255, g / 255, b / 255];
  const max = Math.max(R, G, B);
  const min = Math.min(R, G, B);
  const l = (max + min) / 2;
  if (max === min) return [0, 0, l];
  const d = max - min;
  const s = l > 0.5 ? d / (2 - max - min) : d / (max + min);
  let h;
  if (max === R) h = (G - B) / d + (G < B ? 6 : 0);
  else if (max === G) h = (B - R) / d + 2;
  else h = (R - G) / d + 4;
  return [h / 6, s, l];
}

function to_rgb([h, s, l]) {
  if (s === 0) return [l, l, l].map((v) => Math.round(v * 255));
  const q = l < 0.5 ? l * (1 + s) : l + s - l * s;
  const p = 2 * l - q;
  const channel = (t) => {
    const u = t < 0 ? t + 1 : t > 1 ? t - 1 : t;
    if (u < 1 / 6) return p + (q - p) * 6 * u;
    if (u < 1 / 2) return q;
    if (u < 2 / 3) return p + (q - p) * (2 / 3 - u) * 6;
    return p;
  };
  return [channel(h + 1 / 3), channel(h), channel(h - 1 / 3)].map((v) => Math.round(v * 255));
}

// The lightness nearest to the colour's own, on the way to `to` (0 black, 1
// white), at which it reaches the minimum against `bg`; null when even `to`
// does not.
function nearest_lightness(hsl, bg, to) {
  const at = (l) => to_rgb([hsl[0], hsl[1], l]);
  if (contrast_ratio(at(to), bg) < MIN_CONTRAST) return null;
  let near = hsl[2];
  let far = to;
  for (let i = 0; i < 24; i++) {
    const mid = (near + far) / 2;
    if (contrast_ratio(at(mid), bg) >= MIN_CONTRAST) far = mid;
    else near = mid;
  }
  return far;
}

// `fg` when it already reaches the minimum against `bg`; else the same hue
// made darker or lighter, whichever needs the smaller change. Black or white
// stands out at least 4.58 : 1 from any colour, so one of the two ways
// always gets there.
export function readable(fg, bg) {
  if (contrast_ratio(fg, bg) >= MIN_CONTRAST) return fg.map(Math.round);
  const hsl = to_hsl(fg);
  const [l] = [0, 1]
    .map((to) => nearest_lightness(hsl, bg, to))
    .filter((v) => v !== null)
    .sort((a, b) => Math.abs(a - hsl[2]) - Math.abs(b - hsl[2]));
  const out = to_rgb([hsl[0], hsl[1], l]);
  // Rounding to whole channels may land a hair short: step on until it reaches.
  const step = l < hsl[2] ? -1 : 1;
  while (contrast_ratio(out, bg) < MIN_CONTRAST) {
    for (let i = 0; i < 3; i++) out[i] = Math.min(255, Math.max(0, out[i] + step));
  }
  return out;
}
