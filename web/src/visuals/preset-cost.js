// Which presets the visuals take by themselves (the player's cycle, a
// random pick, the start). On a software renderer a preset's cost does not
// follow its shader text: small shaders have taken seconds a frame. So there
// only presets measured quick on that path are taken (quick-presets.js, by
// the name the pack gives them); any other preset, from whatever pack, is
// shown only when the user picks it. A preset measured quick elsewhere can
// still draw too slowly on this machine: one whose frames ran long at the
// smallest size is not taken again in this run, and one whose frames
// stalled the visuals twice within a month is remembered here, by name, in
// the page's storage, which lasts between runs, and is not taken on this
// machine until that month is over.

import { drawing_in_software } from '../frames/page-frames.js';
import { QUICK_ON_SOFTWARE } from './quick-presets.js';

export function is_quick_on_software(name) {
  return typeof name === 'string' && QUICK_ON_SOFTWARE.has(name);
}

const HELD_KEY = 'vel.heldPresets';
// One stall may be the machine's load, not the preset: a preset is kept off
// this machine once it has stalled twice within this time, and a stall older
// than that is forgotten.
const STALLS_TO_BAR = 2;
const STALL_KEPT_MS = 30 * 24 * 3600 * 1000;

// The presets that stalled the visuals on this machine: by name, the times
// of their stalls. `storage()` answers the page's local storage (null
// without one: then they are remembered for this run only). An earlier
// list of names counts as one stall each, now.
export function make_held_presets(storage = () => globalThis.localStorage ?? null, now = () => Date.now()) {
  let stalls = null;
  const recent = (times) => times.filter((t) => Number.isFinite(t) && now() - t < STALL_KEPT_MS);
  const read = () => {
    const found = new Map();
    try {
      const stored = JSON.parse(storage()?.getItem(HELD_KEY) ?? '{}');
      if (Array.isArray(stored)) {
        for (const name of stored) if (typeof name === 'string') found.set(name, [now()]);
      } else if (stored && typeof stored === 'object') {
        for (const [name, times] of Object.entries(stored)) {
          const kept = Array.isArray(times) ? recent(times) : [];
          if (kept.length > 0) found.set(name, kept.slice(-STALLS_TO_BAR));
        }
      }
    } catch {
      // An unreadable list starts empty.
    }
    return found;
  };
  const of = (name) => recent((stalls ??= read()).get(name) ?? []);
  // The presets that stalled in this run: not drawn again until the next,
  // even when picked, as the stall may come again at once.
  const this_run = new Set();
  return {
    // Whether the preset stalled here often enough to stay off.
    has: (name) => of(name).length >= STALLS_TO_BAR,
    // Whether the preset stays off now: barred here, or stalled in this run.
    off_now: (name) => this_run.has(name) || of(name).length >= STALLS_TO_BAR,
    // The preset named `name` stalled the visuals now.
    add(name) {
      if (typeof name !== 'string') return;
      this_run.add(name);
      const times = [...of(name), now()].slice(-STALLS_TO_BAR);
      stalls.set(name, times);
      try {
        storage()?.setItem(HELD_KEY, JSON.stringify(Object.fromEntries(stalls)));
      } catch {
        // A full or missing storage keeps the stalls for this run.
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
