// Which presets the visuals take by themselves (the player's cycle, a
// random pick, the start). On a software renderer a preset's cost does not
// follow its shader text: small shaders have taken seconds a frame. So there
// only presets measured quick on that path are taken (quick-presets.js, by
// the name the pack gives them); any other preset, from whatever pack, is
// shown only when the user picks it. A preset measured quick elsewhere can
// still draw too slowly on this machine: one whose frames ran long at the
// smallest size is not taken again in this run, and one whose frame held the
// page is remembered here, by name, in the page's storage, which lasts
// between runs, and is not shown again on this machine.

import { drawing_in_software } from '../frames/page-frames.js';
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

// Presets whose frames ran long here, for this run.
export const slow_presets = new Set();

// Whether the visuals may take the preset named `name` by themselves.
export function takes_by_itself(name, software = drawing_in_software()) {
  return !held_presets.has(name) && !slow_presets.has(name) && (!software || is_quick_on_software(name));
}
