// The player's songs are one map from song id to song, and each change its
// reducer makes is to one song, written as a copy of the whole map by
// spread syntax. The web view's script engine copies a map with number keys
// that way through a slow path, about 14 times slower than Object.assign:
// restoring a playlist of 5,000 songs held the page for 7 s. So the
// reducer is run on a map of just the song the action names, and its
// answer is laid over a copy of the whole map made with Object.assign.
//
// Even so, one copy per song made adding N songs cost N copies of a map
// that grows to N: a dropped folder of 20,000 songs held the page for
// seconds to minutes. So songs are added, and their lengths and tags
// applied, in batches ("VEL_SONG_BATCH", a list of the player's own
// one-song actions) that copy the map once each; a big add goes in pieces,
// one per turn of the page's event loop, so clicks are answered between them.

export const SONG_BATCH = 'VEL_SONG_BATCH';

// The songs one piece of an add brings in: big enough that the map copies
// stay few, small enough that one piece holds the page for tens of ms.
export const PIECE_SONGS = 500;

// The longest a length or tag read waits before the batch it joins is applied.
export const DETAILS_WAIT_MS = 250;

// The one-song actions a batch may hold; every other action of an add
// (selecting the first song, the thunks that read lengths and tags) goes to
// the store after the batch.
const BATCHED = new Set([
  'ADD_TRACK_FROM_URL', 'SET_MEDIA_DURATION', 'SET_MEDIA_TAGS', 'MEDIA_TAG_REQUEST_INITIALIZED', 'MEDIA_TAG_REQUEST_FAILED',
]);

function apply_one(base, copy, action, inner) {
  const { id } = action;
  const from = copy ?? base;
  const one = Object.hasOwn(from, id) ? { [id]: from[id] } : {};
  const changed = inner(one, action);
  if (changed === one) return copy;
  return Object.assign(copy ?? Object.assign({}, base), changed);
}

// `inner` is the player's own songs reducer.
export function one_song_change(state, action, inner) {
  if (action?.type === SONG_BATCH && state != null) {
    let copy = null;
    for (const a of action.actions) if (a?.id != null) copy = apply_one(state, copy, a, inner);
    return copy ?? state;
  }
  if (action?.id == null || state == null) return inner(state, action);
  return apply_one(state, null, action, inner) ?? state;
}

// Where the songs a batch adds go: the index of its first added song and
// their ids in order, or null when it adds none. The added songs of a batch
// always stand together.
export function batch_insert(action, length) {
  const adds = action.actions.filter((a) => a?.type === 'ADD_TRACK_FROM_URL');
  if (!adds.length) return null;
  const at = adds[0].atIndex;
  return {
    at: at == null || at < 0 || at > length ? length : at,
    ids: adds.map((a) => Number(a.id)),
  };
}

// The pieces waiting to go in, oldest first; whether the next one is due in
// a later turn, or one is going in right now (an add asked for meanwhile
// waits behind it); and who waits for them all.
const waiting = [];
let piece_due = false;
let busy = false;
let settled = [];

function run_pieces() {
  piece_due = false;
  busy = true;
  try {
    waiting.shift()?.();
  } finally {
    busy = false;
    if (waiting.length) {
      piece_due = true;
      setTimeout(run_pieces, 0);
    } else {
      const done = settled;
      settled = [];
      done.forEach((resolve) => resolve());
    }
  }
}

// Resolves once every add asked for so far has gone in.
export function songs_added() {
  if (!waiting.length && !piece_due && !busy) return Promise.resolve();
  return new Promise((resolve) => settled.push(resolve));
}

// Adds `songs` at index `at` through `dispatch`: `song_thunk(song, i)`
// answers the player's thunk that adds song i of them, as the player's own
// add does one song at a time. The thunks run against a dispatch that
// gathers their one-song actions into one batch per piece; the first piece
// goes in at once (a caller may select or play the first song right after),
// the others one per turn, behind the pieces of earlier adds. An add at the
// end puts each piece at the end of the list as it is then.
export function add_songs(dispatch, songs, song_thunk, at) {
  if (!songs?.length) return;
  const length = () => dispatch((_, get) => get()).playlist.trackOrder.length;
  const appending = !(at >= 0 && at < length());
  for (let begin = 0; begin < songs.length; begin += PIECE_SONGS) {
    waiting.push(() => {
      const actions = [];
      const later = [];
      const gather = (a) => (typeof a !== 'function' && BATCHED.has(a?.type) ? actions : later).push(a);
      songs.slice(begin, begin + PIECE_SONGS).forEach((song, k) => song_thunk(song, begin + k)(gather));
      const n = length();
      const first = appending ? n : Math.min(at + begin, n);
      let k = 0;
      for (const a of actions) if (a.type === 'ADD_TRACK_FROM_URL') a.atIndex = first + k++;
      dispatch({ type: SONG_BATCH, actions });
      later.forEach((a) => dispatch(a));
    });
  }
  if (!piece_due && !busy) run_pieces();
}

// Lengths and tags read one song at a time join the next batch: applied as
// they came, one song after another, but with one copy of the map for all.
let details = [];
let details_timer = null;

export function song_detail(dispatch, action) {
  details.push(action);
  details_timer ??= setTimeout(() => {
    details_timer = null;
    const actions = details;
    details = [];
    dispatch({ type: SONG_BATCH, actions });
  }, DETAILS_WAIT_MS);
}
