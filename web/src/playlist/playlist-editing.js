// Editing the player's playlist: removing, moving, sorting, highlighting,
// shuffling and clearing, with the messages each edit shows.

import { exists, file_name, is_server_mode, path_of_url } from '../back-end/bridge.js';
import { show_notice, show_status } from '../top-bar/messages.js';
import { current_index, gone_slot, has_left, play_next_queue, played_ids, plural } from './playlist.js';

const FLASH_MS = 350;

const songs_text = (n) => plural(n, 'song');

export function selected_in_order(playlist) {
  const selected = new Set(playlist.selectedTracks);
  return playlist.trackOrder.filter((id) => selected.has(id));
}

// " - the one playing finishes first" when the playing song has left the list.
export function finishes_first(webamp) {
  const { playlist, media } = webamp.store.getState();
  return has_left(playlist) && media.status === 'PLAYING' ? ' - the one playing finishes first' : '';
}

export function remove_ids(webamp, ids) {
  webamp.store.dispatch({ type: 'REMOVE_TRACKS', ids });
}

export function remove_selected(webamp) {
  const ids = selected_in_order(webamp.store.getState().playlist);
  if (!ids.length) return;
  remove_ids(webamp, ids);
  show_notice(`Removed ${songs_text(ids.length)} from the playlist${finishes_first(webamp)}`);
}

// Moves the highlighted songs: "up" or "down" by one place, or to the
// "top", the "bottom" or right after the current song ("next").
export function move_selected(webamp, how) {
  const { playlist } = webamp.store.getState();
  const order = playlist.trackOrder;
  const ids = selected_in_order(playlist);
  if (!ids.length) return;
  if (how === 'up' || how === 'down') {
    const step = how === 'up' ? -1 : 1;
    const edge = how === 'up' ? order[0] : order[order.length - 1];
    if (ids.includes(edge)) return;
    webamp.store.dispatch({ type: 'DRAG_SELECTED', offset: step });
  } else {
    const moving = new Set(ids);
    const rest = order.filter((id) => !moving.has(id));
    let at = how === 'top' ? 0 : rest.length;
    const action = { type: 'SET_TRACK_ORDER' };
    if (how === 'next') {
      const current = playlist.currentTrack;
      if (current == null || moving.has(current)) {
        at = 0;
      } else if (has_left(playlist)) {
        // Songs put at the place of a song that left the list play next.
        at = order.slice(0, gone_slot(playlist)).filter((id) => !moving.has(id)).length;
        action.afterGone = ids[0];
        action.gonePos = at;
      } else {
        at = rest.indexOf(current) + 1;
      }
    }
    action.trackOrder = [...rest.slice(0, at), ...ids, ...rest.slice(at)];
    webamp.store.dispatch(action);
  }
  show_status(`${ids.length} ${ids.length === 1 ? 'track' : 'tracks'} moved`);
}

export function take_out(webamp, ids, reason) {
  if (!ids.length) {
    show_notice(`Nothing to take out - ${reason}`, 'warn');
    return;
  }
  remove_ids(webamp, ids);
  show_notice(`Took out ${songs_text(ids.length)} (${reason})${finishes_first(webamp)}`);
}

export function keep_only_highlighted(webamp) {
  const { playlist } = webamp.store.getState();
  const keep = new Set(playlist.selectedTracks);
  if (!selected_in_order(playlist).length) {
    show_notice('Highlight the songs to keep first', 'warn');
    return;
  }
  take_out(webamp, playlist.trackOrder.filter((id) => !keep.has(id)), 'kept only the highlighted songs');
}

// The path of a player song, or null for an address that is not a song file.
export function track_path(track) {
  return track ? path_of_url(track.url) : null;
}

export function remove_doubles(webamp) {
  const { playlist, tracks } = webamp.store.getState();
  const copies = new Map();
  for (const id of playlist.trackOrder) {
    const track = tracks[id];
    const key = (track_path(track) ?? track?.url ?? '').toLowerCase();
    if (!copies.has(key)) copies.set(key, []);
    copies.get(key).push(id);
  }
  const out = [];
  for (const ids of copies.values()) {
    const keep = ids.includes(playlist.currentTrack) ? playlist.currentTrack : ids[0];
    out.push(...ids.filter((id) => id !== keep));
  }
  take_out(webamp, out, 'songs that were in twice');
}

export async function remove_missing(webamp) {
  if (is_server_mode()) {
    show_notice('Not while playing from a REVUV OZOZUZ - its files are on the other computer', 'warn');
    return;
  }
  const paths = songs_with_paths(webamp).map((s) => s.path);
  if (!paths.length) {
    show_notice('No song files to check', 'warn');
    return;
  }
  let found;
  try {
    found = await exists(paths);
  } catch (e) {
    show_notice(`Couldn't check the files: ${e}`, 'err');
    return;
  }
  const missing = new Set(paths.filter((_, i) => found[i] === false));
  // The list may have changed while the files were checked.
  const ids = songs_with_paths(webamp).filter((s) => missing.has(s.path)).map((s) => s.id);
  take_out(webamp, ids, 'files not found');
}

// The playlist's songs that have a path, in order: { id, track, path }.
export function songs_with_paths(webamp) {
  const { playlist, tracks } = webamp.store.getState();
  const out = [];
  for (const id of playlist.trackOrder) {
    const path = track_path(tracks[id]);
    if (path) out.push({ id, track: tracks[id], path });
  }
  return out;
}

const collator = new Intl.Collator(undefined, { numeric: true, sensitivity: 'base', ignorePunctuation: true });

function title_key(track) {
  return (track.title || track.defaultName || file_name(track_path(track) ?? track.url ?? '')).toLowerCase();
}

// Sort keys per song; songs without an artist sort after every artist.
const SORT_KEYS = {
  file: (track) => [(track_path(track) ?? track.url ?? '').toLowerCase()],
  title: (track) => [title_key(track)],
  artist: (track) => {
    const artist = (track.artist ?? '').trim().toLowerCase();
    return [artist ? 0 : 1, artist, title_key(track)];
  },
};

function compare_keys(a, b) {
  for (let i = 0; i < a.length; i++) {
    const d = typeof a[i] === 'number' ? a[i] - b[i] : collator.compare(a[i], b[i]);
    if (d) return d;
  }
  return 0;
}

export function sort_playlist(webamp, by) {
  const { playlist, tracks } = webamp.store.getState();
  if (playlist.trackOrder.length < 2) return;
  const key = SORT_KEYS[by];
  const keyed = playlist.trackOrder.map((id) => ({ id, key: key(tracks[id] ?? {}) }));
  keyed.sort((a, b) => compare_keys(a.key, b.key));
  webamp.store.dispatch({ type: 'SET_TRACK_ORDER', trackOrder: keyed.map((k) => k.id) });
  show_notice(`Playlist sorted by ${by}`);
}

// "SELECT_ALL", "SELECT_ZERO" or "INVERT_SELECTION", then how many are highlighted.
export function highlight(webamp, action) {
  webamp.store.dispatch({ type: action });
  const n = selected_in_order(webamp.store.getState().playlist).length;
  show_notice(n ? `${plural(n, 'song')} highlighted` : 'Nothing highlighted');
}

// Shuffles the songs after the current one that have not played yet, in
// their places; the current song and the others stay where they are.
export function shuffle_rest(webamp, random = Math.random) {
  const state = webamp.store.getState();
  const { playlist } = state;
  const c = current_index(playlist);
  const order = [...playlist.trackOrder];
  const places = [];
  for (let i = c + 1; i < order.length; i++) if (!played_ids.has(order[i])) places.push(i);
  if (state.media.shuffle) webamp.store.dispatch({ type: 'TOGGLE_SHUFFLE' });
  if (places.length < 2) {
    show_status('Nothing left to shuffle');
    return;
  }
  const songs = places.map((i) => order[i]);
  for (let i = songs.length - 1; i > 0; i--) {
    const j = Math.floor(random() * (i + 1));
    [songs[i], songs[j]] = [songs[j], songs[i]];
  }
  places.forEach((at, k) => { order[at] = songs[k]; });
  const action = { type: 'SET_TRACK_ORDER', trackOrder: order };
  if (has_left(playlist)) {
    // The place of a song that left the list stays where it was.
    const slot = gone_slot(playlist);
    action.afterGone = order[slot] ?? null;
    action.gonePos = slot;
  }
  webamp.store.dispatch(action);
  play_next_queue.length = 0;
  show_status(`Shuffled the ${songs.length} songs still to come`);
  const button = globalThis.document?.querySelector('#webamp #shuffle');
  if (button) {
    button.classList.add('vel-flash');
    setTimeout(() => button.classList.remove('vel-flash'), FLASH_MS);
  }
}

// Empties the playlist; the playing song finishes unless `clear` is set.
export function clear_playlist(webamp, clear = false) {
  webamp.store.dispatch({ type: 'REMOVE_ALL_TRACKS', clear });
}
