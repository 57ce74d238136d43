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

  it('are kept off this machine after a second stall within a month, by name, for the next runs', () => {
    const storage = fake_storage();
    const clock = { t: 1e12 };
    const run = () => make_held_presets(() => storage, () => clock.t);
    const first = run();
    assert.equal(first.has('Flexi - alien fader'), false);
    first.add('Flexi - alien fader');
    first.add(undefined);
    assert.equal(first.has('Flexi - alien fader'), false, 'one stall may be the load');
    assert.equal(first.off_now('Flexi - alien fader'), true, 'but the preset stays off in this run');
    clock.t += 3600e3;
    assert.equal(run().off_now('Flexi - alien fader'), false, 'the next run takes it again');
    run().add('Flexi - alien fader');
    assert.equal(run().has('Flexi - alien fader'), true);
    assert.equal(run().has('Flexi - area 51'), false);
    clock.t += 31 * 24 * 3600e3;
    assert.equal(run().has('Flexi - alien fader'), false, 'stalls expire');
  });

  it('take a stall a month apart from the last as the first again, and an earlier list of names as one stall each', () => {
    const clock = { t: 1e12 };
    const storage = fake_storage();
    const held = make_held_presets(() => storage, () => clock.t);
    held.add('a');
    clock.t += 40 * 24 * 3600e3;
    held.add('a');
    assert.equal(held.has('a'), false);
    const earlier = make_held_presets(() => fake_storage({ 'vel.heldPresets': '["a","b"]' }), () => clock.t);
    assert.equal(earlier.has('a'), false);
    earlier.add('a');
    assert.equal(earlier.has('a'), true);
    assert.equal(earlier.has('b'), false);
  });

  it('start empty from a stored text they cannot read, and keep a name for the run without storage', () => {
    for (const stored of ['not json', '{"1":1}', '{"1":["x",null]}', '[1,null]']) {
      assert.equal(make_held_presets(() => fake_storage({ 'vel.heldPresets': stored })).has('1'), false, stored);
    }
    const full = { getItem: () => null, setItem: () => { throw new Error('quota'); } };
    for (const storage of [null, full]) {
      const held = make_held_presets(() => storage);
      held.add('Flexi - area 51');
      held.add('Flexi - area 51');
      assert.equal(held.has('Flexi - area 51'), true);
    }
  });
});
