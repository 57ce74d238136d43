// The player's songs are one map from song id to song, and each change its
// reducer makes is to one song, written as a copy of the whole map by
// spread syntax. The web view's script engine copies a map with number keys
// that way through a slow path, about 14 times slower than Object.assign:
// restoring a playlist of 5,000 songs held the page for 7 s. So the
// reducer is run on a map of just the song the action names, and its
// answer is laid over a copy of the whole map made with Object.assign.

// `inner` is the player's own songs reducer.
export function one_song_change(state, action, inner) {
  if (action?.id == null || state == null) return inner(state, action);
  const { id } = action;
  const one = Object.hasOwn(state, id) ? { [id]: state[id] } : {};
  const changed = inner(one, action);
  if (changed === one) return state;
  return Object.assign(Object.assign({}, state), changed);
}
