// Choosing the visuals' preset. The player's cycle, its random pick and its
// start, the window menu's next and random preset and the preset taking the
// place of one left for its cost choose among the presets the visuals take by
// themselves (preset-cost.js); a preset the user picks from the list is shown
// whatever it costs, and stays until the visuals choose the next.

import { held_presets, takes_by_itself } from './preset-cost.js';

const IMMEDIATE_TRANSITION = 0;

// The name of the preset the user picked, until the visuals choose another.
let picked = null;

// Selects preset `index` through the player's store, as its own preset list
// does: the choice goes into the player's history and switches in without a
// blend (a blend draws two presets at once).
export function select_preset(store, index) {
  store.dispatch({ type: 'PRESET_REQUESTED', index, addToHistory: true });
  store.dispatch({ type: 'SELECT_PRESET_AT_INDEX', index, transitionType: IMMEDIATE_TRANSITION });
}

// The user's pick from the list.
export function pick_preset(store, index) {
  picked = store.getState().milkdrop.presets[index]?.name ?? null;
  select_preset(store, index);
}

export const is_picked = (name) => name != null && name === picked;

// The indexes of `presets` (the player's entries) other than `current` that
// `takes(name)` allows, or all others when it allows none.
function candidates(presets, current, takes) {
  const others = presets.map((_, i) => i).filter((i) => i !== current);
  const taken = others.filter((i) => takes(presets[i].name));
  return taken.length > 0 ? taken : others;
}

// The next preset after `current` that the visuals take, from the first after
// the last; `current` itself when it is the only one.
export function next_preset_index(presets, current, takes = () => true) {
  picked = null;
  if (presets.length === 0) return -1;
  const from = current ?? -1;
  const list = candidates(presets, current, takes);
  if (list.length === 0) return current;
  return list.find((i) => i > from) ?? list[0];
}

// A preset other than `current` that the visuals take, picked at random.
export function random_preset_index(presets, current, takes = () => true, random = Math.random) {
  picked = null;
  if (presets.length === 0) return -1;
  const list = candidates(presets, current, takes);
  if (list.length === 0) return current;
  return list[Math.floor(random() * list.length)];
}

// Which of `presets` the visuals take by themselves: those `takes_by_itself`
// allows or, in a list without one (presets never measured), any but those
// that held the page here.
export function takes_among(presets) {
  return presets.some((p) => takes_by_itself(p.name)) ? takes_by_itself : (name) => !held_presets.has(name);
}

// The choices the player makes by itself (patches/webamp.mjs), from its state.
export const player_preset_choice = {
  next_preset_index: ({ milkdrop: { presets } }, current) => next_preset_index(presets, current, takes_among(presets)),
  random_preset_index: ({ milkdrop: { presets, currentPresetIndex } }) =>
    random_preset_index(presets, currentPresetIndex, takes_among(presets)),
};
