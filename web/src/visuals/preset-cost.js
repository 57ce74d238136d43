// Which presets the visuals take. On a software renderer the driver compiles
// a preset's shaders within its first draw call, on the page's thread, and
// the cost does not follow the shader text: small shaders have held the page
// for many seconds. So there only presets measured quick on that path are
// taken (quick-presets.js, by the name the pack gives them); any other
// preset, from whatever pack, counts as costly until measured. A preset
// measured quick elsewhere can still hold a slower machine's page for
// seconds a frame: one that did is remembered here, by name, in the page's
// storage, which lasts between runs, and is not taken again on this machine.

import { QUICK_ON_SOFTWARE } from './quick-presets.js';

export function is_quick_on_software(name) {
  return typeof name === 'string' && QUICK_ON_SOFTWARE.has(name);
}

const HELD_KEY = 'vel.heldPresets';

// The presets that held the page on this machine. `storage()` answers the
// page's local storage (null without one: then they are remembered for this
// run only).
export function make_held_presets(storage = () => globalThis.localStorage ?? null) {
  let names = null;
  const read = () => {
    try {
      const list = JSON.parse(storage()?.getItem(HELD_KEY) ?? '[]');
      return new Set(Array.isArray(list) ? list.filter((n) => typeof n === 'string') : []);
    } catch {
      return new Set();
    }
  };
  return {
    has: (name) => (names ??= read()).has(name),
    add(name) {
      names ??= read();
      if (typeof name !== 'string' || names.has(name)) return;
      names.add(name);
      try {
        storage()?.setItem(HELD_KEY, JSON.stringify([...names]));
      } catch {
        // A full or missing storage keeps the name for this run.
      }
    },
  };
}

export const held_presets = make_held_presets();
