// The drawing's palette: every colour of the description is one of the 20
// theme keys (named here by what it does), or black, the colour of the
// displays, which no theme changes, or a mix of those. The base skin paints the keys as they
// are; a theme paints each key with its own colour.
import { THEME_KEYS } from '../../web/src/skins/skin-themes.js';

const ROLES = {
  edge: '1b1b25',      // outer edges, darkest shadow
  body_lo: '1c1c28',
  body: '20202b',
  body_hi: '22222e',
  face_lo: '2c2c3a',
  face: '34344a',
  bevel_lo: '3a3a50',
  bevel: '3c3c50',
  line: '50506a',
  line_hi: '5a5a72',
  stripe: '5a5a78',
  active_lo: '232347',
  active: '47477c',
  active_line: '8a8ab8',
  active_stripe: '9a9ad0',
  icon: '80809a',
  title: '8b8ba2',
  icon_hi: 'dcdce8',
  title_hi: 'e8e8f6',
  led: '00ff3c',
};

function rgb(hex) {
  const n = parseInt(hex.replace('#', ''), 16);
  return [(n >> 16) & 255, (n >> 8) & 255, n & 255];
}

// The palette of a skin: role name -> [r, g, b]. `colors` maps theme keys to
// '#rrggbb'; without it the keys are their own colours.
export function palette(colors = null) {
  const p = { black: [0, 0, 0] };
  for (const [role, key] of Object.entries(ROLES)) {
    if (!THEME_KEYS.includes(key)) throw new Error(`${role}: ${key} is not a theme key`);
    p[role] = rgb(colors ? colors[key] : key);
  }
  // Unlit marks on the black displays: the lamp colour turned low.
  p.led_dim = p.led.map((v) => v * 0.28);
  return p;
}
