// The page's colours that follow the skin: the chrome colours worked out
// from the main window's palette, and the list colours from the skin's
// playlist text settings. Both are CSS custom properties on the document
// element; the stylesheet reads each through a fallback, so removing one
// brings back the page's own colour.
import { luma } from './hd-pixels.js';
import { readable } from './text-contrast.js';

const BLACK = [0, 0, 0];
const WHITE = [255, 255, 255];

function mix(a, b, k) {
  return a.map((v, i) => v + (b[i] - v) * k);
}

function rgb_text(colour) {
  const [r, g, b] = colour.map((v) => Math.round(Math.min(255, Math.max(0, v))));
  return `rgb(${r},${g},${b})`;
}

const PALETTE_PROPERTIES = [
  '--c-hi', '--c-lo', '--c-btn1', '--c-btn2', '--c-bar1', '--c-bar2', '--panel',
  '--bevel-hi', '--bevel-lo', '--text', '--c-selbg', '--c-seltext',
];

// The chrome colours of a palette, property -> value.
export function palette_properties({ dark, mid, light }) {
  const button_face = mix(mix(mid, light, 0.25), mix(dark, mid, 0.6), 0.5);
  const selection = luma(dark) > 150 ? mix(dark, WHITE, 0.6) : mix(dark, BLACK, 0.35);
  return {
    '--c-hi': rgb_text(mix(mid, light, 0.6)),
    '--c-lo': rgb_text(mix(dark, BLACK, 0.5)),
    '--c-btn1': rgb_text(mix(mid, light, 0.25)),
    '--c-btn2': rgb_text(mix(dark, mid, 0.6)),
    '--c-bar1': rgb_text(mix(mid, light, 0.1)),
    '--c-bar2': rgb_text(mix(dark, mid, 0.3)),
    '--panel': rgb_text(mix(dark, mid, 0.45)),
    '--bevel-hi': rgb_text(mix(mid, light, 0.7)),
    '--bevel-lo': rgb_text(mix(dark, BLACK, 0.6)),
    '--text': luma(button_face) > 150 ? '#101014' : '#e8e8f0',
    '--c-selbg': rgb_text(selection),
    '--c-seltext': luma(selection) > 150 ? '#000000' : '#ffffff',
  };
}

// With no palette the properties go, and the stylesheet's defaults apply.
export function apply_palette_colours(palette, root = document.documentElement) {
  if (!palette) {
    for (const name of PALETTE_PROPERTIES) root.style.removeProperty(name);
  } else {
    for (const [name, value] of Object.entries(palette_properties(palette))) root.style.setProperty(name, value);
  }
  apply_readable_text(root);
}

// The page's text colours that the skin's colours can make unreadable: each
// is derived from a colour, given as a property and the stylesheet's default
// for it, to stand out from the face it is drawn on. A face of two colours
// is a top-to-bottom gradient, and the text stands at its middle.
const BUTTON_FACE = [['--c-btn1', '#3a3a4c'], ['--c-btn2', '#1d1d27']];
const BAR_FACE = [['--c-bar1', '#2e2e3d'], ['--c-bar2', '#14141c']];
const PANEL_FACE = [['--panel', '#1d1d27']];
const READABLE_TEXT = [
  ['--c-btn-text', ['--text', '#d6d6de'], BUTTON_FACE],
  ['--c-on', ['--led', '#00ff3c'], BUTTON_FACE],
  ['--c-logo', ['--led', '#00ff3c'], BAR_FACE],
  ['--c-status', ['--amber', '#ffc83c'], BAR_FACE],
  ['--c-sub', ['--dim', '#8a8a9a'], [['--panel', '#1d1d27']]],
  ['--c-title', ['--ac-8b8ba2', '#8b8ba2'], [['--ac-34344a', '#34344a'], ['--ac-1c1c28', '#1c1c28']]],
  ['--c-title-on', ['--ac-e8e8f6', '#e8e8f6'], [['--ac-47477c', '#47477c'], ['--ac-232347', '#232347']]],
  // The library and the menus. The list's text is measured on the odd rows,
  // which lie between the list's background and its text; the group heads
  // of the tree stand on the list, a chosen row on the selection colour.
  ['--c-list', ['--list', '#00e000'], [['--oddrow', '#0b0b0f']]],
  ['--c-list-hi', ['--list-hi', '#ffffff'], [['--sel', '#0000c6']]],
  ['--c-group', ['--list-hi', '#ffffff'], [['--listbg', '#000000']]],
  ['--c-text', ['--text', '#d6d6de'], PANEL_FACE],
  ['--c-sorted', ['--led', '#00ff3c'], PANEL_FACE],
  ['--c-danger', ['--danger', '#ff6060'], PANEL_FACE],
];

// The derived text colours, property -> value, for the colours `read(property)`
// answers (empty for a property that is not set).
export function readable_text_properties(read) {
  const colour = ([name, fallback]) => parse_colour(read(name).trim() || fallback);
  const out = {};
  for (const [name, text, face] of READABLE_TEXT) {
    const colours = face.map(colour);
    const bg = colours.length === 1 ? colours[0] : mix(colours[0], colours[1], 0.5);
    out[name] = rgb_text(readable(colour(text), bg));
  }
  return out;
}

// Run after any of the colours it reads from changes.
export function apply_readable_text(root = document.documentElement) {
  const derived = readable_text_properties((name) => root.style.getPropertyValue(name));
  for (const [name, value] of Object.entries(derived)) root.style.setProperty(name, value);
}

// A colour text as RGB for mixing: "#rrggbb" (the # optional), else its
// first three integers, else black.
export function parse_colour(text) {
  const value = String(text ?? '').trim();
  const hex = /^#?([0-9a-f]{2})([0-9a-f]{2})([0-9a-f]{2})$/i.exec(value);
  if (hex) return hex.slice(1).map((h) => parseInt(h, 16));
  const numbers = value.match(/\d+/g);
  return numbers && numbers.length >= 3 ? numbers.slice(0, 3).map(Number) : BLACK;
}

const LIST_DEFAULTS = { normal: '#00e000', current: '#ffffff', normalbg: '#000000', selectedbg: '#0000c6' };

const css_accepts = (value) => typeof value === 'string' && CSS.supports('color', value);

// The list colours of the skin's playlist style, property -> value; a colour
// the browser does not accept gives way to its default.
export function playlist_properties(style, accepts = css_accepts) {
  const pick = (key) => (accepts(style?.[key]) ? style[key] : LIST_DEFAULTS[key]);
  const normal = pick('normal');
  const normalbg = pick('normalbg');
  const out = {
    '--list': normal,
    '--list-hi': pick('current'),
    '--listbg': normalbg,
    '--sel': pick('selectedbg'),
    '--led': normal,
    '--oddrow': rgb_text(mix(parse_colour(normalbg), parse_colour(normal), 0.05)),
    '--dim': rgb_text(mix(parse_colour(normal), parse_colour(normalbg), 0.4)),
  };
  if (style?.font) out['--listfont'] = `"${String(style.font).replaceAll('"', '')}", Tahoma, sans-serif`;
  return out;
}

export function apply_playlist_colours(style, root = document.documentElement) {
  for (const [name, value] of Object.entries(playlist_properties(style))) root.style.setProperty(name, value);
  apply_readable_text(root);
}

// True once for each new playlist style object the player's state holds.
let last_playlist_style;
export function playlist_style_changed(state) {
  const style = state?.display?.skinPlaylistStyle;
  if (style === last_playlist_style) return false;
  last_playlist_style = style;
  return true;
}
