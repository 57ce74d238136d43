import assert from 'node:assert/strict';
import { describe, it } from 'node:test';

import { held_presets } from '../../src/visuals/preset-cost.js';
import {
  is_picked, next_preset_index, pick_preset, random_preset_index, takes_among,
} from '../../src/visuals/preset-choice.js';

const presets = (n) => Array.from({ length: n }, (_, i) => ({ name: `p${i}` }));
const only = (...names) => (name) => names.includes(name);

describe('choosing a preset', () => {
  it('takes the next one the visuals take by themselves, the first after the last', () => {
    // count, current, taken names, next
    const cases = [
      [25, 3, null, 4], [25, 24, null, 0], [25, null, null, 0], [1, 0, null, 0], [0, null, null, -1],
      [25, 3, ['p1', 'p9', 'p20'], 9], [25, 20, ['p1', 'p9', 'p20'], 1], [25, 9, ['p9'], 10],
    ];
    for (const [count, current, taken, next] of cases) {
      const takes = taken ? only(...taken) : undefined;
      assert.equal(next_preset_index(presets(count), current, takes), next, `${count}, ${current}, ${taken}`);
    }
  });

  it('takes a random one other than the current, each as likely, among those the visuals take by themselves', () => {
    // count, current, taken names, random draw, pick
    const cases = [
      [25, 0, null, 0, 1], [25, 24, null, 0.9999, 23], [25, 10, null, 10 / 24, 11], [25, 10, null, 9.9 / 24, 9],
      [1, 0, null, 0.5, 0], [3, null, null, 0.99, 2], [0, null, null, 0.5, -1],
      [25, 3, ['p3', 'p7', 'p12'], 0, 7], [25, 3, ['p3', 'p7', 'p12'], 0.99, 12], [25, 3, ['p3'], 0, 0],
    ];
    for (const [count, current, taken, draw, pick] of cases) {
      const takes = taken ? only(...taken) : undefined;
      assert.equal(random_preset_index(presets(count), current, takes, () => draw), pick, `${count}, ${current}, ${taken}, ${draw}`);
    }
  });

  it('takes by itself, on software drawing, presets measured quick, or in a list of none any but one that held the page', () => {
    held_presets.add('p9');
    held_presets.add('p9');
    const taken = (list) => {
      const takes = takes_among(list);
      return list.map((p) => p.name).filter((name) => takes(name));
    };
    assert.deepEqual(taken(presets(12)), presets(12).map((p) => p.name).filter((name) => name !== 'p9'));
    assert.deepEqual(taken([...presets(3), { name: 'Geiss - Eggs' }]), ['Geiss - Eggs']);
  });

  it('keeps the user\'s pick until the visuals choose the next', () => {
    const list = presets(5);
    const actions = [];
    const store = { getState: () => ({ milkdrop: { presets: list } }), dispatch: (a) => actions.push(a) };
    pick_preset(store, 2);
    assert.deepEqual(actions.map((a) => [a.type, a.index]), [['PRESET_REQUESTED', 2], ['SELECT_PRESET_AT_INDEX', 2]]);
    assert.ok(is_picked('p2'));
    assert.ok(!is_picked('p3') && !is_picked(undefined));
    random_preset_index(list, 2);
    assert.ok(!is_picked('p2'));
  });
});
