// The visuals code the player loads on demand (visuals-gate.js): the
// visualizer, and the base pack of presets for when the page's own presets
// could not be read. That pack is a megabyte of script read on the page's
// thread, so it loads only then.
import butterchurn from 'butterchurn';
import { preset_map } from './preset-map.js';

export { butterchurn };

export async function base_presets() {
  const pack = preset_map(await import('butterchurn-presets/dist/base.js'));
  return Object.entries(pack).map(([name, preset]) => ({ name, butterchurnPresetObject: preset }));
}
