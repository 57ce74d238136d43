import assert from 'node:assert/strict';
import { describe, it } from 'node:test';

import { drawn_zoom, page_box } from '../../src/layout/page-box.js';

// An element drawn at zoom 2 × 1.25 (the player's zoom and the playlist's
// scale) whose page box is 100, 50, 40 × 20.
function zoomed_cell() {
  const view = { getComputedStyle: (el) => ({ zoom: el.zoom }) };
  const doc = { defaultView: view };
  const player = { zoom: '2', parentElement: null, ownerDocument: doc };
  const playlist = { zoom: '1.25', parentElement: player, ownerDocument: doc };
  const k = 2.5;
  const box = { left: 100 / k, top: 50 / k, right: 140 / k, bottom: 70 / k, width: 40 / k, height: 20 / k, x: 100 / k, y: 50 / k };
  return { zoom: '1', parentElement: playlist, ownerDocument: doc, getBoundingClientRect: () => box };
}

describe('page boxes', () => {
  it('scales an unzoomed answer by the zoom the element is drawn at, and keeps a shown one', () => {
    const cell = zoomed_cell();
    assert.equal(drawn_zoom(cell), 2.5);
    const box = page_box(cell, true);
    for (const [key, value] of Object.entries({ left: 100, top: 50, right: 140, bottom: 70, width: 40, height: 20 })) {
      assert.ok(Math.abs(box[key] - value) < 1e-9, `${key} ${box[key]}`);
    }
    assert.equal(page_box(cell, false), cell.getBoundingClientRect());
  });
});
