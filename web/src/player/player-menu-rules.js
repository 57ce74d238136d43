// The clutter-bar menus' rules, apart from the page: D's round of sizes and
// the I menu's heading.

import { file_name } from '../back-end/bridge.js';

const SIZES = [[0, 'Fill'], [-1, 'Normal'], [2, 'Double'], [3, 'Triple']];
const TITLE_MAX = 60;

// The size after `size` in D's round; Sharp and unknown sizes go to Fill.
export function next_size(size) {
  const i = SIZES.findIndex(([value]) => value === size);
  return i < 0 ? SIZES[0] : SIZES[(i + 1) % SIZES.length];
}

// The I menu's heading for a song: "artist - title", else the title or the
// file name, cut to 58 characters and an ellipsis past 60.
export function song_heading(track, path) {
  const artist = track?.artist || track?.metaData?.artist || '';
  const title = track?.title || track?.metaData?.title || '';
  const text = artist && title ? `${artist} - ${title}` : title || file_name(path);
  const chars = Array.from(text);
  return chars.length > TITLE_MAX ? `${chars.slice(0, TITLE_MAX - 2).join('')}\u2026` : text;
}
