// The player's playlist as the rest of the page sees it, and the rules the
// player itself follows through `webamp_hook` (patches/webamp.mjs): the
// playing song survives being taken out, next and previous continue from its
// place, a stopped player always has a song selected; and counting plays.
// Adding songs, editing the list, titles and tags, and moving songs to the
// Trash have modules of their own beside this one.

import { path_of_url, record_play } from '../back-end/bridge.js';
import { SONG_BATCH, batch_insert } from '../player/song-changes.js';

// Lower-cased path -> library row; filled when the library listing loads.
export const title_lookup = new Map();

// Ids of songs that stopped being the current song.
export const played_ids = new Set();

// Ids inserted by `play_next` that have not been passed yet.
export const play_next_queue = [];

// The page's library browser, or null while it has none: told about plays,
// songs moved to the Trash and re-read tags.
let library = () => null;
export function link_library(get) {
  library = get;
}
export function linked_library() {
  return library();
}

const PLAY_COUNTS_AFTER_MS = 30000;

export function plural(n, word) {
  return `${n} ${n === 1 ? word : `${word}s`}`;
}

// ---------------------------------------------------------------------------
// The current song's place

// Whether the current song was taken out of the list (it may still play).
export function has_left(playlist) {
  return playlist.currentTrack != null && !playlist.trackOrder.includes(playlist.currentTrack);
}

// Where the current song stood once it left the list: the index of the song
// that took its place, else the remembered count of songs before it.
export function gone_slot(playlist) {
  const at = playlist.afterGone == null ? -1 : playlist.trackOrder.indexOf(playlist.afterGone);
  if (at >= 0) return at;
  return Math.min(playlist.gonePos ?? 0, playlist.trackOrder.length);
}

// The index of the current song in the playlist: when it was taken out while
// playing, the place just before the song that took its place; -1 for none.
export function current_index(playlist) {
  const { trackOrder, currentTrack } = playlist;
  if (currentTrack == null) return -1;
  const i = trackOrder.indexOf(currentTrack);
  if (i >= 0) return i;
  return gone_slot(playlist) - 1;
}

// ---------------------------------------------------------------------------
// The player's playlist reducer and next-song step, as changed

// The gone marks at `index` once `removed` are out: the first song at or
// after it that stays, and how many that stay stood before it.
function marks_at(order, index, removed) {
  let after_gone = null;
  for (let i = index; i < order.length; i++) {
    if (!removed.has(order[i])) {
      after_gone = order[i];
      break;
    }
  }
  let before = 0;
  for (let i = 0; i < index; i++) if (!removed.has(order[i])) before++;
  return { afterGone: after_gone, gonePos: before };
}

function gone_marks(playlist, removed) {
  const { trackOrder, currentTrack } = playlist;
  const at = currentTrack == null ? -1 : trackOrder.indexOf(currentTrack);
  if (at >= 0 && removed.has(currentTrack)) return marks_at(trackOrder, at, removed);
  if (at < 0 && currentTrack != null && playlist.afterGone != null && removed.has(playlist.afterGone)) {
    const after = trackOrder.indexOf(playlist.afterGone);
    if (after >= 0) return marks_at(trackOrder, after, removed);
  }
  return { afterGone: playlist.afterGone ?? null, gonePos: playlist.gonePos ?? 0 };
}

// "REMOVE_TRACKS": the current song stays current even when it goes, its
// place is marked, and highlighted songs that stay keep their highlight.
function after_removal(playlist, ids) {
  const removed = new Set(ids.map(Number));
  return {
    ...playlist,
    ...gone_marks(playlist, removed),
    trackOrder: playlist.trackOrder.filter((id) => !removed.has(id)),
    selectedTracks: playlist.selectedTracks.filter((id) => !removed.has(id)),
    lastSelectedIndex: null,
  };
}

// "REMOVE_ALL_TRACKS": the playing song finishes unless `clear` is set.
function after_clear(playlist, clear) {
  return {
    ...playlist,
    trackOrder: [],
    selectedTracks: [],
    lastSelectedIndex: null,
    afterGone: null,
    gonePos: 0,
    currentTrack: clear ? null : playlist.currentTrack,
  };
}

// Songs inserted right at the place of a song that left the list come first
// after that place, so the first of them plays next; songs inserted before
// the place move it along when no song marks it. `at` is where the first
// inserted song went, `first_id` its id and `count` how many went in.
function after_insert(before, after, at, first_id, count) {
  if (!has_left(before)) return after;
  const slot = gone_slot(before);
  if (at === slot) return { ...after, afterGone: first_id, gonePos: slot };
  const marked = before.afterGone != null && before.trackOrder.includes(before.afterGone);
  if (at < slot && !marked) return { ...after, gonePos: slot + count };
  return after;
}

// A batch of songs added together (song-changes.js): their ids go into the
// order in one step.
function after_batch(playlist, action) {
  const added = batch_insert(action, playlist.trackOrder.length);
  if (!added) return playlist;
  const { at, ids } = added;
  const order = playlist.trackOrder;
  const next = { ...playlist, trackOrder: [...order.slice(0, at), ...ids, ...order.slice(at)], lastSelectedIndex: null };
  return after_insert(playlist, next, at, ids[0], ids.length);
}

// The player's playlist reducer with our changes; `own` is the player's.
export function playlist_reducer(state, action, own) {
  switch (action.type) {
    case 'REMOVE_TRACKS':
      return after_removal(state, action.ids);
    case 'REMOVE_ALL_TRACKS':
      return after_clear(state, action.clear === true);
    case 'ADD_TRACK_FROM_URL':
      return after_insert(state, own(state, action), action.atIndex ?? state.trackOrder.length, Number(action.id), 1);
    case SONG_BATCH:
      return after_batch(state, action);
    case 'SET_LAST_SELECTED_INDEX':
      // The anchor of range selection and of the playlist keys, set by
      // presses that leave the highlight as it is.
      return { ...state, lastSelectedIndex: action.index };
    case 'SET_TRACK_ORDER': {
      // Reorderings that keep the place of a song that left the list say so.
      const next = own(state, action);
      return action.afterGone === undefined ? next : { ...next, afterGone: action.afterGone, gonePos: action.gonePos };
    }
    default:
      return own(state, action);
  }
}

// The index the next-song step goes to (`step` +1 for next and for the end
// of a song, -1 for previous), or -1 when the player stops; not for shuffle.
function step_index({ playlist, media }, step) {
  const n = playlist.trackOrder.length;
  if (n === 0) return -1;
  let target;
  if (has_left(playlist)) {
    const slot = gone_slot(playlist);
    target = step > 0 ? slot + step - 1 : slot + step;
  } else {
    // The player's own rule.
    const i = current_index(playlist);
    target = i + step;
    if (!media.repeat) {
      if ((i === n - 1 && step > 0) || (i === 0 && step < 0)) return -1;
      target = Math.min(Math.max(target, 0), n - 1);
    }
  }
  if (target >= 0 && target < n) return target;
  return media.repeat ? ((target % n) + n) % n : -1;
}

// The song the next-song step plays, or null when the player stops.
export function next_track_id(state, step = 1, random = Math.random) {
  const { trackOrder, currentTrack } = state.playlist;
  if (state.media.shuffle) {
    if (!trackOrder.length) return null;
    let id;
    do id = trackOrder[Math.floor(trackOrder.length * random())];
    while (id === currentTrack && trackOrder.length > 1);
    return id;
  }
  const i = step_index(state, step);
  return i < 0 ? null : trackOrder[i];
}

// Whether the playlist has a song to go on to after the current one; the
// audio engine hands over early only then.
export function can_advance(state) {
  return state.playlist.trackOrder.length > 0 && (state.media.shuffle || step_index(state, 1) >= 0);
}

// What the patched player calls (patches/webamp.mjs).
export const webamp_hook = { playlist: playlist_reducer, next_track_id };

export function is_stopped(status) {
  return status !== 'PLAYING' && status !== 'PAUSED';
}

export function is_playing(webamp) {
  return webamp.store.getState().media.status === 'PLAYING';
}

export function follow_plays(webamp) {
  let timer = null;
  webamp.onTrackDidChange((track) => {
    clearTimeout(timer);
    timer = null;
    const path = track ? path_of_url(track.url) : null;
    if (!path) return;
    timer = setTimeout(() => {
      timer = null;
      if (!is_playing(webamp)) return;
      record_play(path).catch(() => {});
      library()?.note_played(path);
    }, PLAY_COUNTS_AFTER_MS);
  });
}
