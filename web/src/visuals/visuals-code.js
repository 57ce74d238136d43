// The visuals code the player loads on demand (visuals-gate.js): the
// visualizer and the base pack of presets, as the player's preset entries.
import butterchurn from 'butterchurn';
import base from 'butterchurn-presets/dist/base.js';

export { butterchurn };

export function base_presets() {
  const pack = base?.default ?? base;
  return Object.entries(pack).map(([name, preset]) => ({ name, butterchurnPresetObject: preset }));
}
