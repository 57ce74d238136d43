// The layout arithmetic on plain window states.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';

import {
  docked_library_height, fill_plan, grip_zoom, library_width, mini_plan, mini_window_size, player_zoom, snap_moves,
  stacked_plan, stage_correction, windows_box,
} from '../../src/layout/layout.js';

const win = (open, { shade = false, x = 0, y = 0, size = [0, 0] } = {}) => ({ open, shade, position: { x, y }, size });
const close = (a, b, digits = 2) => Math.abs(a - b) < 10 ** -digits / 2;

describe('the fill layout', () => {
  it('scales the main window alone to the stage, without a cover square', () => {
    const plan = fill_plan({ W: 1000, H: 600 }, { main: win(true), equalizer: win(false), playlist: win(false), milkdrop: win(false) }, { own: true });
    assert.equal(plan.scale, 3.6);
    assert.equal(plan.cover, null);
    assert.equal(plan.top_scale, 1);
  });

  it('fills a large stage with every window: playlist and top scales, cover square, visuals at the top right', () => {
    const windows = { main: win(true), equalizer: win(true), playlist: win(true), milkdrop: win(true) };
    const plan = fill_plan({ W: 1600, H: 900 }, windows, { own: true });
    assert.equal(plan.scale, 1.28);
    assert.deepEqual(plan.stage, [1246, 700]);
    assert.ok(close(plan.playlist_scale, 1.0817, 4), String(plan.playlist_scale));
    assert.ok(close(plan.top_scale, 1.9643, 4), String(plan.top_scale));
    assert.ok(close(plan.cover.side, 385, 0), String(plan.cover.side));
    assert.deepEqual(plan.positions.milkdrop, { x: 275 * plan.top_scale + plan.cover.side, y: 0 });
    assert.ok(close(plan.sizes.milkdrop[0], 1.83) && close(plan.sizes.milkdrop[1], 9.28), String(plan.sizes.milkdrop));
    assert.deepEqual(plan.positions.equalizer, { x: 0, y: 109 * plan.top_scale });
    assert.deepEqual(plan.positions.playlist, { x: 0, y: 196 * plan.top_scale });
  });

  it('keeps the scale between 1 and 4 and leaves a tiny stage alone', () => {
    const only_main = { main: win(true), equalizer: win(false), playlist: win(false), milkdrop: win(false) };
    assert.equal(fill_plan({ W: 200, H: 100 }, only_main).scale, 1);
    assert.equal(fill_plan({ W: 4000, H: 3000 }, only_main).scale, 4);
    assert.equal(fill_plan({ W: 99, H: 600 }, only_main), null);
    assert.equal(fill_plan({ W: 600, H: 59 }, only_main), null);
  });

  it('takes the stored top scale within 0.4..1, never below 0.6 overall', () => {
    const windows = { main: win(true), equalizer: win(true), playlist: win(true), milkdrop: win(false) };
    const plan = fill_plan({ W: 1600, H: 900 }, windows, { own: true, top_scale_setting: 0.1 });
    assert.ok(close(plan.top_scale, Math.max(0.6, plan.top_basis * 0.4), 6));
  });
});

describe('leaving Fill for a fixed size', () => {
  // Every window open, laid out by the fill layout on a W x H stage.
  function filled(W, H) {
    const windows = { main: win(true), equalizer: win(true), playlist: win(true), milkdrop: win(true) };
    const plan = fill_plan({ W, H }, windows, { own: true });
    for (const [id, size] of Object.entries(plan.sizes)) windows[id].size = size;
    for (const [id, at] of Object.entries(plan.positions)) windows[id].position = at;
    const before = { playlist_scale: plan.playlist_scale, top_scale: plan.top_scale, cover: plan.cover };
    return { windows, before };
  }
  // The windows after the plan, with their boxes in player pixels.
  function after(windows, plan) {
    const out = {};
    for (const id of Object.keys(windows)) {
      const w = { ...windows[id], size: plan.sizes[id] ?? windows[id].size, position: plan.positions[id] ?? windows[id].position };
      const box = windows_box({ [id]: w }, { own: true });
      out[id] = { x: w.position.x, y: w.position.y, right: box.right, bottom: box.bottom };
    }
    return out;
  }

  // Pairs of windows that cover the same pixels.
  const overlapping = (w) => Object.keys(w).flatMap((a) => Object.keys(w).filter((b) => a < b
    && Math.min(w[a].right, w[b].right) - Math.max(w[a].x, w[b].x) > 0.5
    && Math.min(w[a].bottom, w[b].bottom) - Math.max(w[a].y, w[b].y) > 0.5).map((b) => [a, b]));

  it('stacks main, equalizer and playlist at the top left, the visuals window right of them when it has room', () => {
    // A wide stage: the fill layout put the visuals window at the top right,
    // beside the cover square.
    const wide = filled(1600, 700);
    assert.ok(wide.windows.milkdrop.position.y === 0 && wide.windows.milkdrop.position.x > 500, JSON.stringify(wide.windows.milkdrop));
    const w = after(wide.windows, stacked_plan(wide.windows, { own: true, zoom: 1, W: 1600, H: 700 }));
    assert.deepEqual([w.main.x, w.main.y, w.equalizer.x, w.equalizer.y, w.playlist.x, w.playlist.y], [0, 0, 0, 109, 0, 196]);
    assert.deepEqual([w.milkdrop.x, w.milkdrop.y], [w.playlist.right, 0]);
    assert.deepEqual(overlapping(w), []);
    for (const [id, b] of Object.entries(w)) assert.ok(b.right <= 1600 && b.bottom <= 700, `${id} ${JSON.stringify(b)}`);
  });

  it('puts the visuals window below when the stack leaves no room beside it, shrinking the playlist for it', () => {
    for (const [W, H, zoom] of [[720, 730, 1], [1040, 970, 2]]) {
      const { windows } = filled(W, H);
      const plan = stacked_plan(windows, { own: true, zoom, W, H });
      const w = after(windows, plan);
      const what = `${W} x ${H} at ${zoom}: ${JSON.stringify(w)}`;
      assert.deepEqual([w.equalizer.y, w.playlist.y, w.milkdrop.x, w.milkdrop.y], [109, 196, 0, w.playlist.bottom], what);
      assert.deepEqual(overlapping(w), [], what);
      for (const b of Object.values(w)) assert.ok(b.right <= W / zoom + 1e-9 && b.bottom <= H / zoom + 1e-9, what);
    }
  });

  it('gives a closed visuals window the place it takes when opened', () => {
    const windows = { main: win(true), equalizer: win(true), playlist: win(true, { size: [10, 4] }), milkdrop: win(false, { x: 900, y: 40, size: [2, 2] }) };
    const plan = stacked_plan(windows, { own: false, zoom: 1, W: 1000, H: 700 });
    assert.deepEqual(plan.positions.milkdrop, { x: 525, y: 0 });
    assert.deepEqual(plan.positions.playlist, { x: 0, y: 232 });
    const narrow = stacked_plan(windows, { own: false, zoom: 1, W: 700, H: 700 });
    assert.deepEqual(narrow.positions.milkdrop, { x: 0, y: 232 + 116 + 29 * 4 });
  });
});

describe('player zoom', () => {
  for (const [what, state, zoom] of [
    ['Fill takes the fill scale', { size: 0, fill_scale: 2.5 }, 2.5],
    ['Fill in mini mode is 1', { size: 0, mini: true, fill_scale: 2.5 }, 1],
    ['Normal is 1', { size: -1, dpr: 2 }, 1],
    ['Sharp at dpr 2', { size: 1, dpr: 2 }, 0.5],
    ['Double at text size 1.5', { size: 2, text_size: 1.5 }, 4 / 3],
    ['Triple at dpr 1.5 and text size 2', { size: 3, dpr: 1.5, text_size: 2 }, 1],
    ['the mini zoom in mini mode, at least 1', { size: 3, mini: true, mini_zoom: 0.5 }, 1],
    ['the mini zoom wins over the size', { size: -1, mini: true, mini_zoom: 2.2 }, 2.2],
  ]) {
    it(what, () => assert.ok(close(player_zoom(state), zoom, 6), String(player_zoom(state))));
  }
});

describe('the stacking snap', () => {
  it('closes up for the own chrome and opens again for a foreign skin', () => {
    const windows = { main: win(true), equalizer: win(true, { y: 116 }), playlist: win(false), milkdrop: win(false) };
    assert.deepEqual(snap_moves(windows, true), { equalizer: { x: 0, y: 109 } });
    windows.equalizer.position.y = 109;
    assert.deepEqual(snap_moves(windows, false), { equalizer: { x: 0, y: 116 } });
    assert.deepEqual(snap_moves(windows, false).playlist, undefined);
  });

  it('carries a move down the whole stack both ways and leaves a window beside it', () => {
    const windows = {
      main: win(true), equalizer: win(true, { y: 116 }), playlist: win(true, { y: 232 }), milkdrop: win(true, { x: 300, y: 116 }),
    };
    assert.deepEqual(snap_moves(windows, true), { equalizer: { x: 0, y: 109 }, playlist: { x: 0, y: 196 } });
    windows.equalizer.position.y = 109;
    windows.playlist.position.y = 196;
    assert.deepEqual(snap_moves(windows, false), { equalizer: { x: 0, y: 116 }, playlist: { x: 0, y: 232 } });
  });
});

describe('panel, grip and mini window', () => {
  it('sizes the library panel for the page', () => {
    assert.deepEqual([1000, 800, 500].map((w) => library_width(w, 560)), [560, 480, 320]);
  });

  it('zooms by the grip along the larger movement, within 1..3', () => {
    const box = { w: 300, h: 200 };
    assert.equal(grip_zoom(1, box, 150, 10), 1.5);
    assert.equal(grip_zoom(1, box, 10, 100), 1.5);
    assert.equal(grip_zoom(2, box, 600, 0), 3);
    assert.equal(grip_zoom(1.2, box, -290, 0), 1);
  });

  it('sizes the mini window in window pixels at any text size', () => {
    assert.deepEqual(mini_window_size({ w: 275, h: 202.4 }, 0, 1.5), { width: 412.5, height: 325.5 });
    assert.deepEqual(mini_window_size({ w: 275, h: 202 }, docked_library_height(undefined), 1), { width: 275, height: 516 });
    assert.deepEqual([100, 500, 1000].map(docked_library_height), [160, 500, 900]);
  });
});

describe('the box of the windows and keeping it in the stage', () => {
  it('covers the open windows at the zoom, each at its own scale, and nothing when all are closed', () => {
    const windows = {
      main: win(true, { x: 10, y: 0 }), equalizer: win(true, { x: 10, y: 109 }),
      playlist: win(true, { x: 10, y: 196, size: [1, 2] }), milkdrop: win(false, { x: 400 }),
    };
    assert.deepEqual(windows_box(windows, { own: true, zoom: 2, playlist_scale: 1.5, top_scale: 1 }),
      { left: 20, top: 0, right: 20 + 300 * 1.5 * 2, bottom: (196 + 174 * 1.5) * 2 });
    windows.playlist.shade = true;
    assert.equal(windows_box(windows, { own: true }).bottom, 196 + 14);
    for (const w of Object.values(windows)) w.open = false;
    assert.equal(windows_box(windows), null);
  });

  it('moves a box back from the right and bottom edges, never past the left and top', () => {
    const stage = { W: 800, H: 600 };
    for (const [box, move] of [
      [{ left: 100, top: 50, right: 900, bottom: 500 }, { dx: 100, dy: 0 }],
      [{ left: 100, top: 50, right: 1000, bottom: 700 }, { dx: 100, dy: 50 }],
      [{ left: -30, top: -5, right: 300, bottom: 200 }, { dx: -30, dy: -5 }],
      [{ left: 0, top: 0, right: 800, bottom: 600 }, { dx: 0, dy: 0 }],
    ]) assert.deepEqual(stage_correction(box, stage), move, JSON.stringify(box));
  });
});

describe('the mini layout', () => {
  it('stacks every window at the origin, 275 + the cover side wide, the playlist at its mini height', () => {
    const windows = {
      main: win(true, { x: 40, y: 30 }), equalizer: win(true), playlist: win(true, { size: [3, 8] }), milkdrop: win(true),
    };
    const plan = mini_plan(windows, { own: true, zoom: 1, playlist_height: 3 });
    assert.ok(close(plan.playlist_scale, 471 / 400, 6));
    assert.deepEqual(plan.cover, { x: 275, y: 0, side: 196 });
    assert.deepEqual(plan.positions.main, { x: 0, y: 0 });
    assert.deepEqual(plan.positions.equalizer, { x: 0, y: 109 });
    assert.deepEqual(plan.positions.playlist, { x: 0, y: 196 });
    assert.ok(close((275 + 25 * plan.sizes.playlist[0]) * plan.playlist_scale, 471, 6), 'the playlist is 275 + 196 wide');
    assert.equal(plan.sizes.playlist[1], 3);
    assert.ok(close(plan.positions.milkdrop.y, 196 + 203 * plan.playlist_scale, 6));
    assert.deepEqual(plan.sizes.milkdrop, [196 / 25, 0]);
  });

  it('has no cover square beside a stack under 60 high, and a shaded playlist takes its title bar', () => {
    const windows = { main: win(true, { shade: true }), equalizer: win(false), playlist: win(true, { shade: true }) };
    const plan = mini_plan(windows, { zoom: 2 });
    assert.equal(plan.cover, null);
    assert.equal(plan.playlist_scale, 1);
    assert.deepEqual(plan.positions.playlist, { x: 0, y: 14 });
    assert.equal(plan.sizes.playlist, undefined);
    assert.equal(plan.positions.milkdrop, undefined, 'no visuals window in the player, nothing to place');
  });
});
