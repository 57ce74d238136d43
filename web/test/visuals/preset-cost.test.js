import assert from 'node:assert/strict';
import { describe, it } from 'node:test';

import { is_quick_on_software } from '../../src/visuals/preset-cost.js';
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
