import assert from 'node:assert/strict';
import { describe, it } from 'node:test';

import { bounds_of, uncovered_parts } from '../../src/visuals/uncovered.js';

const box = (left, top, right, bottom) => ({ left, top, right, bottom });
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
});
