import assert from 'node:assert/strict';
import { describe, it } from 'node:test';

import {
  held_presets, is_quick_on_software, make_held_presets, slow_presets, takes_by_itself,
} from '../../src/visuals/preset-cost.js';
import { QUICK_ON_SOFTWARE } from '../../src/visuals/quick-presets.js';

// The packs the visuals load, read as the page's bundle reads them.
async function pack_names(pack) {
  globalThis.self ??= globalThis;
  const mod = await import(`butterchurn-presets/dist/${pack}.js`);
  const presets = mod.default?.default ?? mod.default ?? mod;
  return Object.keys(presets);
}

describe('presets taken on software drawing', () => {
  it('takes only presets measured quick, by their pack name', () => {
    const cases = [
      ['Geiss - Reaction Diffusion 2', true],
      ['a preset from a pack never measured', false],
      ['geiss - reaction diffusion 2', false],
      ['', false],
      [undefined, false],
    ];
    for (const [name, quick] of cases) assert.equal(is_quick_on_software(name), quick, String(name));
  });

  // A renamed or dropped preset would leave the table naming nothing, and a
  // pack with few quick presets would show the same few pictures.
  it('names presets of the packs the visuals load, a fair share of each', async () => {
    const all = new Set();
    for (const pack of ['base', 'extra', 'md1']) {
      const names = await pack_names(pack);
      const quick = names.filter(is_quick_on_software);
      assert.ok(quick.length >= names.length / 4, `${pack}: ${quick.length} of ${names.length} quick`);
      for (const name of names) all.add(name);
    }
    const unknown = [...QUICK_ON_SOFTWARE].filter((name) => !all.has(name));
    assert.deepEqual(unknown, []);
  });
});

describe('presets the visuals take by themselves', () => {
  it('on software drawing only those measured quick, elsewhere any; never one slow or held here', () => {
    held_presets.add('Flexi - area 51');
    slow_presets.add('Flexi - alien fader');
    // name, on software, on a graphics card
    const cases = [
      ['Geiss - Reaction Diffusion 2', true, true],
      ['a preset from a pack never measured', false, true],
      ['Flexi - area 51', false, false],
      ['Flexi - alien fader', false, false],
    ];
    for (const [name, software, hardware] of cases) {
      assert.equal(takes_by_itself(name, true), software, `${name} on software`);
      assert.equal(takes_by_itself(name, false), hardware, `${name} on a graphics card`);
    }
  });
});

describe('presets that held the page on this machine', () => {
  const fake_storage = (items = {}) => ({
    items,
    getItem: (k) => items[k] ?? null,
    setItem: (k, v) => {
      items[k] = String(v);
    },
  });

  it('are remembered by name for the next run', () => {
    const storage = fake_storage();
    const first = make_held_presets(() => storage);
    assert.equal(first.has('Flexi - alien fader'), false);
    first.add('Flexi - alien fader');
    first.add(undefined);
    const next_run = make_held_presets(() => storage);
    assert.equal(next_run.has('Flexi - alien fader'), true);
    assert.equal(next_run.has('Flexi - area 51'), false);
  });

  it('start empty from a stored text they cannot read, and keep a name for the run without storage', () => {
    for (const stored of ['not json', '{"a":1}', '[1,null]']) {
      assert.equal(make_held_presets(() => fake_storage({ 'vel.heldPresets': stored })).has('1'), false, stored);
    }
    const full = { getItem: () => null, setItem: () => { throw new Error('quota'); } };
    for (const storage of [null, full]) {
      const held = make_held_presets(() => storage);
      held.add('Flexi - area 51');
      assert.equal(held.has('Flexi - area 51'), true);
    }
  });
});
