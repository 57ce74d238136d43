// The keys of the top bar's drawn select lists.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';

import { step_index, typed_index } from '../../src/top-bar/drawn-select.js';

describe('drawn select keys', () => {
  it('moves one step, or to either end, and stays inside the list', () => {
    for (const [key, at, count, to] of [
      ['ArrowDown', 1, 5, 2], ['ArrowDown', 4, 5, 4], ['ArrowUp', 0, 5, 0], ['ArrowUp', 3, 5, 2],
      ['Home', 3, 5, 0], ['End', 1, 5, 4], ['PageDown', 0, 5, 4], ['ArrowDown', -1, 5, 0],
      ['Enter', 2, 5, null], ['a', 2, 5, null], ['ArrowDown', 0, 0, null],
    ]) assert.equal(step_index(key, at, count), to, `${key} from ${at} of ${count}`);
  });

  it('finds typed labels: a word from the shown one on, one repeated letter stepping round', () => {
    const labels = ['off', 'Aurora', 'Starfield', 'Clouds', 'Code Rain', 'Water'];
    for (const [typed, at, to] of [
      ['cl', 0, 3], ['CO', 0, 4], ['c', 0, 3], ['c', 3, 4], ['cc', 3, 4], ['c', 4, 3],
      ['w', 5, 5], ['st', 2, 2], ['x', 0, -1], ['', 0, -1],
    ]) assert.equal(typed_index(labels, typed, at), to, `"${typed}" from ${at}`);
  });
});
