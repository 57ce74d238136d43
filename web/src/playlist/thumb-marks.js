// The thumb marks before the playlist's rows: each row's song (its track id
// in `data-tid`, taken from the row's number) gets `data-rate` from its own
// rating, else its artist's. A watcher on the rows asks for a new run when
// the player redraws them.

import { thumb_mark } from '../library/thumbs.js';

const ROWS = '#webamp #playlist-window .playlist-tracks';
const TITLE_CELLS = '.playlist-track-titles > .track-cell';
const ROW_NUMBER = /^\s*(\d+)\./;

// Marks the cells for a player state; `path_of(track)` gives a song's path.
export function mark_rows(cells, { trackOrder, tracks }, path_of) {
  for (const cell of cells) {
    const n = ROW_NUMBER.exec(cell.textContent ?? '');
    const id = n ? trackOrder[Number(n[1]) - 1] : undefined;
    if (id === undefined) continue;
    if (cell.getAttribute('data-tid') !== String(id)) cell.setAttribute('data-tid', String(id));
    const track = tracks[id];
    const artist = track?.artist || track?.metaData?.artist || '';
    const mark = track ? thumb_mark(path_of(track) ?? '', artist) : '';
    if ((cell.getAttribute('data-rate') ?? '') === mark) continue;
    if (mark) cell.setAttribute('data-rate', mark);
    else cell.removeAttribute('data-rate');
  }
}

// The page's refresh: `state()` is the player's state or null.
export function make_thumb_marks({ state, path_of, doc = globalThis.document }) {
  let watched = null;
  let watcher = null;
  let frame = 0;

  function refresh() {
    const s = state();
    const rows = doc.querySelector(ROWS);
    if (rows !== watched) {
      watcher?.disconnect();
      watcher = null;
      watched = rows;
      if (rows) {
        watcher = new MutationObserver(() => {
          if (frame) return;
          frame = requestAnimationFrame(() => {
            frame = 0;
            refresh();
          });
        });
        watcher.observe(rows, { childList: true, subtree: true, characterData: true });
      }
    }
    if (!s || !rows) return;
    mark_rows(rows.querySelectorAll(TITLE_CELLS), { trackOrder: s.playlist.trackOrder, tracks: s.tracks }, path_of);
  }
  return refresh;
}
