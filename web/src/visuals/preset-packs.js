// The visual presets the player cycles through: the three packs in use,
// loaded one after the other when the visuals first show (visuals-gate.js),
// by the worker that reads them away from the page (presets-worker.js).
// A pack's minified copy holds the same presets under the same names, so it
// is loaded only in place of a plain copy that failed: a script of a megabyte
// or more is read, and every one of its names would be skipped. The pack
// list names every script of the presets package; only the packs in use are
// part of the build.

import { preset_map } from './preset-map.js';

const PACKS_IN_USE = {
  base: () => import('butterchurn-presets/dist/base.js'),
  'base.min': () => import('butterchurn-presets/dist/base.min.js'),
  extra: () => import('butterchurn-presets/dist/extra.js'),
  'extra.min': () => import('butterchurn-presets/dist/extra.min.js'),
  md1: () => import('butterchurn-presets/dist/md1.js'),
  'md1.min': () => import('butterchurn-presets/dist/md1.min.js'),
};

const PACK_ORDER = [
  'all', 'base', 'base.min', 'extra', 'extra.min', 'image', 'image.min', 'imageData', 'imageData.min',
  'md1', 'md1.min', 'minimal', 'minimal.min', 'nonMinimal', 'nonMinimal.min', 'presetPackMeta', 'presetPackMeta.min',
];
const IN_USE = new Set(['base', 'extra', 'md1']);

// Fewer presets than this leave the player its own default ones.
const MIN_PRESETS = 21;

const pack_path = (name) => `butterchurn-presets/dist/${name}.js`;

// The presets of the packs in use as the player's entries, or null when
// there are too few to replace its own. `importer(name)` loads a pack script.
export async function load_preset_packs({
  importer = (name) => PACKS_IN_USE[name](),
  warn = (...args) => console.warn(...args),
} = {}) {
  const seen = new Set();
  const list = [];
  const loaded = new Set();
  for (const name of PACK_ORDER) {
    const plain = name.replace(/\.min$/, '');
    if (!IN_USE.has(plain) || loaded.has(plain)) continue;
    let module;
    try {
      module = await importer(name);
    } catch (e) {
      warn('preset pack failed', pack_path(name), e);
      continue;
    }
    const map = preset_map(module);
    if (!map) continue;
    loaded.add(plain);
    for (const [preset_name, preset] of Object.entries(map)) {
      if (seen.has(preset_name)) continue;
      seen.add(preset_name);
      list.push({ name: preset_name, butterchurnPresetObject: preset });
    }
  }
  return list.length >= MIN_PRESETS ? list : null;
}
