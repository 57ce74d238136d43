// The made-up cover picture for a song without one: a gradient square in a
// hue taken from the artist's name, the name's initials, the name, the
// product's mark and an edition badge. Also the artist and title a file name
// gives when a song has no tags.

import { logo_mark_svg } from '../top-bar/logo-mark.js';

const EDITION_COLOURS = { dv: '#e0353b', vel: '#5cc96f', orba: '#3d9bff' };
const CACHE_LIMIT = 2000;
const SKIPPED_WORDS = new Set(['the', 'and', 'n', 'feat', 'feat.', 'ft', 'ft.']);
const NOTE = '\u266A';

export function name_hue(name) {
  let h = 0;
  for (const ch of name.toLowerCase() || '?') h = (h * 31 + ch.charCodeAt(0)) >>> 0;
  return h % 360;
}

export function art_initials(name) {
  const words = String(name ?? '').split(/[\s/&,+-]+/)
    .filter((w) => w && !SKIPPED_WORDS.has(w.toLowerCase()));
  const letters = words.slice(0, 2)
    .map((w) => Array.from(w.replace(/^[^\p{L}\p{N}]+/u, ''))[0] ?? '')
    .join('')
    .toUpperCase();
  return letters || NOTE;
}

const XML_ESCAPES = { '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&apos;' };
const xml_text = (s) => String(s).replace(/[&<>"']/g, (c) => XML_ESCAPES[c]);

function shown_name(name) {
  const chars = Array.from(name);
  return chars.length > 26 ? `${chars.slice(0, 25).join('')}\u2026` : name;
}

function art_svg(name, edition) {
  const h = name_hue(name);
  const initials = art_initials(name);
  const size = Array.from(initials).length > 1 ? 78 : 96;
  const badge = EDITION_COLOURS[edition] ?? EDITION_COLOURS.vel;
  return '<svg xmlns="http://www.w3.org/2000/svg" width="200" height="200" viewBox="0 0 200 200">'
    + '<defs><linearGradient id="g" x1="0" y1="0" x2="1" y2="1">'
    + `<stop offset="0" stop-color="hsl(${h},55%,34%)"/>`
    + `<stop offset="1" stop-color="hsl(${(h + 40) % 360},60%,14%)"/></linearGradient></defs>`
    + '<rect width="200" height="200" fill="url(#g)"/>'
    + logo_mark_svg({ cx: 150, cy: 150, width: 120, colour: 'rgba(255,255,255,.12)', line: 5 })
    + `<text x="22" y="112" font-family="Segoe UI, Roboto, sans-serif" font-weight="800" font-size="${size}" fill="#fff" fill-opacity="0.92">${xml_text(initials)}</text>`
    + `<text x="22" y="140" font-family="Segoe UI, Roboto, sans-serif" font-weight="600" font-size="13" fill="#fff" fill-opacity="0.8">${xml_text(shown_name(name))}</text>`
    + `<rect x="22" y="22" width="22" height="22" rx="5" fill="${badge}"/>`
    + logo_mark_svg({ cx: 33, cy: 33, width: 18, colour: '#fff', filled: true })
    + '</svg>';
}

// A drawer of cover pictures with its own cache, emptied when it holds more
// than 2000 pictures so a long library walk does not keep them all.
export function make_placeholder_art() {
  const cache = new Map();
  const draw = (artist, title, edition = 'vel') => {
    const name = String(artist ?? '').trim() || String(title ?? '').trim();
    const key = `${edition}\u0000${name.toLowerCase()}`;
    let url = cache.get(key);
    if (url) return url;
    url = `data:image/svg+xml;charset=utf-8,${encodeURIComponent(art_svg(name, edition))}`;
    if (cache.size > CACHE_LIMIT) cache.clear();
    cache.set(key, url);
    return url;
  };
  Object.defineProperty(draw, 'cached', { get: () => cache.size });
  return draw;
}

// The page's drawer: an SVG data address for the artist (or, without one,
// the title) in the style of the edition key.
export const placeholder_art = make_placeholder_art();

// The artist and title a file name gives: "03 - Artist - Title.mp3" gives
// both, a name without " - " only a title.
export function artist_title_from_path(path) {
  const file = String(path ?? '').split(/[\\/]/).pop();
  const name = file.replace(/\.[^.]*$/, '').replace(/^\d{1,3}[\s.-]+/, '');
  const cut = name.indexOf(' - ');
  if (cut >= 1) return { artist: name.slice(0, cut).trim(), title: name.slice(cut + 3).trim() };
  return { artist: '', title: name };
}
