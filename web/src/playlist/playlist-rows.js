// The player's playlist rows on the page, and where library songs dropped on
// the player go. The player draws each row as cells of class "track-cell";
// the title cell's text begins with the row's number and a dot, so rows are
// found by that number, not by their place on the page (the list scrolls).

import { plural } from './playlist.js';
import { insert_at } from './playlist-adding.js';
import { show_status } from '../top-bar/messages.js';
import { page_box } from '../layout/page-box.js';

const ROW_NUMBER = /^\s*(\d+)\./;
const TITLE_CELLS = '#webamp #playlist-window .playlist-track-titles > .track-cell';

function index_of(cell) {
  const m = ROW_NUMBER.exec(cell?.textContent ?? '');
  return m ? Number(m[1]) - 1 : -1;
}

// The numbered cell of a row: the cell itself, or for a duration cell the
// title cell at the same place in its list.
function numbered_cell(cell) {
  const column = cell.parentElement;
  if (!column) return null;
  if (column.classList.contains('playlist-track-titles')) return cell;
  const titles = column.parentElement?.querySelector('.playlist-track-titles');
  return titles?.children[Array.prototype.indexOf.call(column.children, cell)] ?? null;
}

// Finds the song index under a point of the page. `at` is the song whose
// cell is under the point; `near` also answers when the pointer has left the
// cells (a drag above or below the list), from the pointer's height and its
// offset from the middle of the last cell it was on. `box_of` answers a
// cell's box in page pixels.
export function create_row_finder(doc = globalThis.document, box_of = page_box) {
  let offset = 0;

  function at(x, y) {
    const cell = doc.elementFromPoint(x, y)?.closest('#webamp #playlist-window .track-cell');
    const numbered = cell ? numbered_cell(cell) : null;
    const index = index_of(numbered);
    if (index >= 0) {
      const box = box_of(numbered);
      offset = box.top + box.height / 2 - y;
    }
    return index;
  }

  function near(x, y, song_count) {
    const direct = at(x, y);
    if (direct >= 0) return direct;
    const cells = [...doc.querySelectorAll(TITLE_CELLS)].filter((c) => index_of(c) >= 0);
    if (!cells.length) return -1;
    const h = y + offset;
    for (const cell of cells) {
      const box = box_of(cell);
      if (h >= box.top && h < box.bottom) return index_of(cell);
    }
    if (h < box_of(cells[0]).top) return Math.max(0, index_of(cells[0]) - 1);
    const last = cells[cells.length - 1];
    if (h >= box_of(last).bottom) return Math.min(song_count - 1, index_of(last) + 1);
    return -1;
  }

  return { at, near };
}

let finder = null;
const rows = () => (finder ??= create_row_finder());

// Whether a point of the page lies on one of the player's windows.
function on_player(x, y) {
  return !!document.elementFromPoint(x, y)?.closest('#webamp .window');
}

// What dropping library songs at a point would do: empty outside the
// player's windows, "add to the end", or "put before {n}" over a song.
export function drop_target(x, y) {
  if (!on_player(x, y)) return '';
  const index = rows().at(x, y);
  return index < 0 ? 'add to the end' : `put before ${index + 1}`;
}

// Drops songs at a point: before the song there, else at the end.
export function drop_songs(webamp, songs, x, y) {
  if (!songs.length || !on_player(x, y)) return;
  const index = rows().at(x, y);
  insert_at(webamp, songs, index);
  said_dropped(songs, index);
}

// Drops song files at a point as drop_songs does, each read by the player
// as songs appended any other way are: its tags and its length from the
// file. They are appended, then moved to their place.
export function drop_song_files(webamp, songs, x, y) {
  if (!songs.length || !on_player(x, y)) return;
  const index = rows().at(x, y);
  const before = webamp.store.getState().playlist.trackOrder;
  webamp.appendTracks(songs);
  if (index >= 0 && index < before.length) {
    const added = webamp.store.getState().playlist.trackOrder.slice(before.length);
    const order = [...before.slice(0, index), ...added, ...before.slice(index)];
    webamp.store.dispatch({ type: 'SET_TRACK_ORDER', trackOrder: order });
  }
  said_dropped(songs, index);
}

function said_dropped(songs, index) {
  show_status(`Added ${plural(songs.length, 'song')}${index >= 0 ? ` at ${index + 1}` : ''}`);
}

// Which of the player's windows lies at a point of the page: "playlist",
// another window's id ("main-window", "equalizer-window", ...), or empty.
export function player_window_at(x, y) {
  const window = document.elementFromPoint(x, y)?.closest('#webamp .window');
  if (!window) return '';
  return window.closest('#playlist-window') ? 'playlist' : window.id;
}
