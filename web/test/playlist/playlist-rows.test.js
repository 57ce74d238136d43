import assert from 'node:assert/strict';
import { describe, it } from 'node:test';

import { create_row_finder } from '../../src/playlist/playlist-rows.js';

// The player's song list scrolled to show songs first..last: a column of
// numbered title cells (x 0..100) and a column of duration cells (x 100..120),
// 13 px high from y 100.
function song_list(first, last) {
  const column = (is_titles) => ({ classList: { contains: (c) => is_titles && c === 'playlist-track-titles' }, children: [] });
  const titles = column(true);
  const durations = column(false);
  titles.parentElement = durations.parentElement = { querySelector: () => titles };
  const box = (i) => ({ top: 100 + 13 * i, bottom: 113 + 13 * i, height: 13 });
  for (let n = first; n <= last; n++) {
    const i = n - first;
    const cell = (parent, text) => {
      const c = { parentElement: parent, textContent: text, getBoundingClientRect: () => box(i) };
      c.closest = () => c;
      parent.children.push(c);
    };
    cell(titles, `${n < 10 ? '\u00a0' : ''}${n}. song ${n}`);
    cell(durations, '3:00');
  }
  const outside = { closest: () => null };
  return {
    elementFromPoint(x, y) {
      const i = Math.floor((y - 100) / 13);
      if (i < 0 || i >= titles.children.length) return outside;
      if (x < 100) return titles.children[i];
      return x < 120 ? durations.children[i] : outside;
    },
    querySelectorAll: () => titles.children,
  };
}

const box_of = (el) => el.getBoundingClientRect();

describe('the row finder', () => {
  it('finds rows by their number, from either cell, and none off the cells', () => {
    const rows = create_row_finder(song_list(5, 8), box_of);
    assert.deepEqual([rows.at(10, 101), rows.at(110, 120), rows.at(10, 151), rows.at(200, 120), rows.at(10, 99)], [4, 5, 7, -1, -1]);
  });

  it('off the cells, goes by the pointer\'s height and its offset from the last cell it was on', () => {
    const rows = create_row_finder(song_list(5, 8), box_of);
    assert.equal(rows.at(10, 110), 4);  // 3.5 px below the middle of song 5
    assert.equal(rows.near(200, 116.5, 20), 5, 'beside the list, 3.5 px up is song 6');
    assert.equal(rows.near(200, 60, 20), 3, 'above the list: the song before the first shown');
    assert.equal(rows.near(200, 300, 20), 8, 'below the list: the song after the last shown');
    assert.equal(rows.near(200, 300, 8), 7, 'but never past the last song');
  });
});
