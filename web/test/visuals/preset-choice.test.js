import assert from 'node:assert/strict';
import { describe, it } from 'node:test';

import { next_preset_index, random_preset_index } from '../../src/visuals/preset-choice.js';

describe('choosing a preset', () => {
  it('takes the next one, the first after the last', () => {
    const cases = [[25, 3, 4], [25, 24, 0], [25, null, 0], [1, 0, 0], [0, null, -1]];
    for (const [count, current, next] of cases) assert.equal(next_preset_index(count, current), next, `${count}, ${current}`);
  });

  it('takes a random one other than the current, each as likely', () => {
    // count, current, random draw, pick
    const cases = [[25, 0, 0, 1], [25, 24, 0.9999, 23], [25, 10, 10 / 24, 11], [25, 10, 9.9 / 24, 9], [1, 0, 0.5, 0], [3, null, 0.99, 2], [0, null, 0.5, -1]];
    for (const [count, current, draw, pick] of cases) {
      assert.equal(random_preset_index(count, current, () => draw), pick, `${count}, ${current}, ${draw}`);
    }
  });
});
