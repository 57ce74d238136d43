// The cover well's rules, apart from the page: where the well goes, its
// sizes, the cover lookup with its cache, and the grip's scale.

import { window_height } from '../layout/layout.js';

const COVER_CACHE_LIMIT = 300;
// Tag pictures come as data addresses of up to several megabytes each: the
// cache also empties before the text it holds passes this many characters,
// so that a few hundred large covers cannot hold hundreds of megabytes.
export const COVER_CACHE_TEXT_LIMIT = 48 * 1024 * 1024;
const COVER_NAMES = ['cover.jpg', 'folder.jpg', 'front.jpg', 'cover.png', 'folder.png', 'front.png', 'AlbumArtSmall.jpg'];
const MAIN_W = 275;
const MIN_MINI_SIDE = 60;

const clamp = (v, lo, hi) => Math.max(lo, Math.min(hi, v));

// The well's square in player pixels, or null: in mini mode beside the main
// window (else the equalizer) when their stack is at least 60 high, else the
// fill layout's cover square.
export function cover_place({ mini, windows, own, fill_cover }) {
  if (!mini) return fill_cover ?? null;
  if (!windows) return null;
  const side = window_height('main', windows.main, own) + window_height('equalizer', windows.equalizer, own);
  const at = windows.main?.open ? windows.main.position : windows.equalizer?.open ? windows.equalizer.position : null;
  if (!at || side < MIN_MINI_SIDE) return null;
  return { x: at.x + MAIN_W, y: at.y, side };
}

// The well's box in screen pixels and its texts' sizes for a place and zoom.
export function well_geometry(place, zoom) {
  const side = place.side * zoom;
  return {
    left: place.x * zoom,
    top: place.y * zoom,
    side,
    padding: Math.max(3, Math.round(3 * zoom)),
    words_px: clamp(0.035 * side, 8, 16),
    initial_px: clamp(0.2 * side, 18, 90),
  };
}

// The folder's cover files for a song path, joined the way the path is.
function folder_candidates(path) {
  const cut = Math.max(path.lastIndexOf('/'), path.lastIndexOf('\\'));
  const folder = path.slice(0, cut);
  return COVER_NAMES.map((name) => `${folder}/${name}`);
}

// Finds covers through the commands given: `tag_read(path)`, `exists(paths)`
// answering one flag per path. Answers are cached by lower-cased path, an
// empty text for none; found answers empty the cache when it holds more than
// 300 or their text would pass its limit, server covers go in without that
// check.
export function make_cover_finder({ tag_read, exists: exists_of, server_mode, server_cover, media_url }) {
  const cache = new Map();
  let held_text = 0;
  const keep = (key, url) => {
    held_text += url.length - (cache.get(key)?.length ?? 0);
    cache.set(key, url);
  };
  const empty = () => {
    cache.clear();
    held_text = 0;
  };
  async function from_folder(path) {
    const names = folder_candidates(path);
    try {
      const flags = await exists_of(names);
      const i = Array.isArray(flags) ? flags.findIndex(Boolean) : -1;
      return i >= 0 ? media_url(names[i]) : '';
    } catch {
      return '';
    }
  }
  async function find(path) {
    const key = path.toLowerCase();
    if (cache.has(key)) return cache.get(key);
    if (server_mode()) {
      const url = server_cover(path);
      keep(key, url);
      return url;
    }
    let art;
    try {
      art = (await tag_read(path))?.art ?? '';
    } catch {
      art = '';
    }
    const url = art || (await from_folder(path));
    if (cache.size > COVER_CACHE_LIMIT || held_text + url.length > COVER_CACHE_TEXT_LIMIT) empty();
    keep(key, url);
    return url;
  }
  const forget = (path) => {
    const key = path.toLowerCase();
    held_text -= cache.get(key)?.length ?? 0;
    cache.delete(key);
  };
  return { find, forget, get size() { return cache.size; } };
}

// The grip's drag: the new top scale for a pointer move of (dx, dy) from a
// well whose right and bottom edges were at `right` and `bottom`.
export function dragged_scale({ start_scale, right, bottom, dx, dy, basis }) {
  const ratio = Math.abs(dx) >= Math.abs(dy) ? (right + dx) / right : (bottom + dy) / bottom;
  return clamp((start_scale * ratio) / basis, 0.4, 1);
}

// On release a top scale that is all but full means fill across.
export function settled_top_scale(scale) {
  return scale > 0.995 ? undefined : scale;
}
