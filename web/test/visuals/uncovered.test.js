import assert from 'node:assert/strict';
import { describe, it } from 'node:test';

import { bounds_of, roomy_parts, uncovered_parts } from '../../src/visuals/uncovered.js';

const box = (left, top, right, bottom) => ({ left, top, right, bottom });
const inside = (r, x, y) => x >= r.left && x < r.right && y >= r.top && y < r.bottom;
const overlap = (a, b) => Math.min(a.right, b.right) > Math.max(a.left, b.left) && Math.min(a.bottom, b.bottom) > Math.max(a.top, b.top);
const area = (parts) => parts.reduce((sum, r) => sum + (r.right - r.left) * (r.bottom - r.top), 0);

describe('the uncovered parts of the backdrop', () => {
  it('answers what no cover hides', () => {
    const stage = box(0, 0, 100, 50);
    const cases = [
      ['nothing covers it', [], 5000],
      ['a window in the middle', [box(10, 10, 30, 20)], 5000 - 200],
      ['overlapping windows count once', [box(0, 0, 60, 50), box(40, 0, 70, 50)], 1500],
      ['a cover reaching past the stage', [box(-10, -10, 50, 200)], 2500],
      ['windows and library cover all of it', [box(0, 0, 60, 50), box(60, 0, 100, 50)], 0],
      ['a cover beside the stage hides nothing', [box(100, 0, 160, 50)], 5000],
    ];
    for (const [label, covers, expected] of cases) assert.equal(area(uncovered_parts(stage, covers)), expected, label);
  });

  it('bounds the parts, and has no bounds without any', () => {
    const parts = uncovered_parts(box(0, 0, 100, 50), [box(0, 0, 100, 40), box(20, 40, 100, 50)]);
    assert.deepEqual(bounds_of(parts), box(0, 40, 20, 50));
    assert.equal(bounds_of([]), null);
  });

  it('keeps what lies in a bare square of the given side, and nothing else, whatever pieces the covers cut', () => {
    const stage = box(0, 0, 120, 80);
    const side = 16;
    // By brute force over every pixel: whether some bare side x side square
    // of the stage holds the pixel's centre.
    const in_bare_square = (covers, x, y) => {
      for (let left = Math.max(0, x - side + 1); left <= Math.min(x, stage.right - side); left++) {
        for (let top = Math.max(0, y - side + 1); top <= Math.min(y, stage.bottom - side); top++) {
          const square = box(left, top, left + side, top + side);
          if (!covers.some((c) => overlap(c, square))) return true;
        }
      }
      return false;
    };
    const cases = [
      ['nothing covers it', []],
      ['a 4-pixel gap between two windows', [box(0, 0, 58, 80), box(62, 0, 120, 80)]],
      ['a window 6 pixels short of the edge', [box(0, 0, 114, 80)]],
      ['windows of uneven heights side by side over a bare floor', [box(0, 0, 50, 40), box(50, 0, 90, 43), box(90, 0, 120, 30)]],
      ['a window in the middle, the library beside', [box(30, 20, 60, 50), box(100, 0, 140, 80)]],
      ['everything covered', [box(-5, -5, 125, 85)]],
    ];
    for (const [label, covers] of cases) {
      const parts = roomy_parts(stage, covers, side);
      assert.ok(parts.every((p) => !covers.some((c) => overlap(c, p))), `${label}: no part under a cover`);
      for (let y = 0; y < stage.bottom; y++) {
        for (let x = 0; x < stage.right; x++) {
          const shown = parts.some((p) => inside(p, x + 0.5, y + 0.5));
          if (shown !== in_bare_square(covers, x, y)) assert.fail(`${label}: (${x}, ${y}) ${shown ? 'shown' : 'left out'}`);
        }
      }
    }
  });
});
