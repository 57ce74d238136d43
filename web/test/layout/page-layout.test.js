// The layout's page-side rules that carry logic of their own: the open/shade
// signature, the mini playlist height, the drag factor and the mini fit's
// one-at-a-time runner.
import assert from 'node:assert/strict';
import { describe, it, mock } from 'node:test';

import { drag_factor } from '../../src/layout/drag-zoom.js';
import { make_fit_runner } from '../../src/mini/mini-fit.js';
import { mini_playlist_height, window_signature } from '../../src/player/window-state.js';

describe('window reactions', () => {
  it('signs open and shaded windows in id order, blind to moves and sizes', () => {
    const a = { playlist: { open: true, shade: false, position: { x: 0, y: 0 } }, main: { open: true, shade: true } };
    assert.equal(window_signature(a), 'main:11|playlist:10');
    const moved = { main: { open: true, shade: true }, playlist: { open: true, shade: false, position: { x: 9, y: 9 }, size: [2, 2] } };
    assert.equal(window_signature(moved), window_signature(a));
    assert.notEqual(window_signature({ ...a, playlist: { open: false, shade: false } }), window_signature(a));
  });

  it('keeps the playlist height the user gave in mini mode, not a closed or shaded one', () => {
    for (const [playlist, height] of [
      [{ open: true, shade: false, size: [0, 5] }, 5],
      [{ open: true, shade: false, size: [0, 3.005] }, 3],
      [{ open: true, shade: false, size: [0, -1] }, 0],
      [{ open: true, shade: true, size: [0, 7] }, 3],
      [{ open: false, shade: false, size: [0, 7] }, 3],
    ]) assert.equal(mini_playlist_height(playlist, 3), height, JSON.stringify(playlist));
  });
});

describe('the drag correction', () => {
  it('divides by the zoom the dragged part is drawn at', () => {
    const scales = { zoom: 2, playlist_scale: 1.5, top_scale: 0.8 };
    assert.deepEqual(['title', 'corner', 'tracks', 'playlist-corner', 'marquee'].map((k) => drag_factor(k, scales)), [2, 2, 3, 3, 1.6]);
  });
});

describe('the mini fit runner', () => {
  function runner() {
    mock.timers.enable({ apis: ['setTimeout'] });
    const runs = [];
    let finish = null;
    const r = make_fit_runner({
      run: () => new Promise((resolve) => {
        runs.push(Date.now());
        finish = resolve;
      }),
      timers: { set: (f, ms) => setTimeout(f, ms), clear: (t) => clearTimeout(t) },
    });
    return { r, runs, finish: async () => { finish(); await new Promise(setImmediate); } };
  }

  it('runs once 40 ms after the last of several requests', () => {
    const { r, runs } = runner();
    try {
      r.request();
      mock.timers.tick(30);
      r.request();
      mock.timers.tick(39);
      assert.equal(runs.length, 0);
      mock.timers.tick(1);
      assert.equal(runs.length, 1);
    } finally {
      mock.timers.reset();
    }
  });

  it('runs once more after a run that requests came in during, never two at once', async () => {
    const { r, runs, finish } = runner();
    try {
      r.run();
      r.run();
      r.request();
      mock.timers.tick(40);
      assert.equal(runs.length, 1, 'still the first run');
      await finish();
      assert.equal(runs.length, 2, 'one rerun for both requests');
      await finish();
      assert.equal(runs.length, 2);
    } finally {
      mock.timers.reset();
    }
  });
});
