// Choosing the visuals' preset through the player's store, as its own preset
// list does: the choice goes into the player's history and switches in
// without a blend (a blend draws two presets at once).

const IMMEDIATE_TRANSITION = 0;

export function select_preset(store, index) {
  store.dispatch({ type: 'PRESET_REQUESTED', index, addToHistory: true });
  store.dispatch({ type: 'SELECT_PRESET_AT_INDEX', index, transitionType: IMMEDIATE_TRANSITION });
}

// The preset after the current one, from the first after the last.
export function next_preset_index(count, current) {
  if (count <= 0) return -1;
  return current == null ? 0 : (current + 1) % count;
}

// A preset other than the current one, picked at random.
export function random_preset_index(count, current, random = Math.random) {
  if (count <= 0) return -1;
  if (count === 1 || current == null) return Math.floor(random() * count);
  const pick = Math.floor(random() * (count - 1));
  return pick >= current ? pick + 1 : pick;
}
