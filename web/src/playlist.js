// The player's playlist as the rest of the page sees it: songs made from
// paths, the current song's place, and selecting or adding songs.

import { file_name, song_url, strip_extension } from './bridge.js';
import { show_status } from './messages.js';

// Lower-cased path -> library row; filled when the library listing loads.
export const title_lookup = new Map();

// Ids of songs that stopped being the current song.
export const played_ids = new Set();

// The player song for a path. Titles come from the library when it knows
// the song, else from the given record (`t`, `a`, `al`, `d`).
export function song_from_path(path, record = {}) {
  const row = title_lookup.get(path.toLowerCase());
  const src = row ?? record;
  const song = { url: song_url(path), defaultName: strip_extension(file_name(path)) };
  if (src.t) song.metaData = { title: src.t, artist: src.a ?? '', album: src.al ?? '' };
  const d = record.d > 0 ? record.d : row?.d;
  if (d > 0) song.duration = d;
  return song;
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

export function gone_slot(playlist) {
  const at = playlist.afterGone == null ? -1 : playlist.trackOrder.indexOf(playlist.afterGone);
  if (at >= 0) return at;
  return Math.min(playlist.gonePos ?? 0, playlist.trackOrder.length);
}

// Whether the playlist has a song to go on to after the current one.
export function can_advance(state) {
  const n = state.playlist.trackOrder.length;
  if (!n) return false;
  if (state.media.shuffle || state.media.repeat) return true;
  return current_index(state.playlist) < n - 1;
}

// Plays the song at `index`, or, unless `play` is set, only loads it while
// the player is stopped.
export function select_index(webamp, index, play = false) {
  const state = webamp.store.getState();
  const id = state.playlist.trackOrder[index];
  if (id == null) return;
  const stopped = state.media.status !== 'PLAYING' && state.media.status !== 'PAUSED';
  webamp.store.dispatch({ type: !play && stopped ? 'BUFFER_TRACK' : 'PLAY_TRACK', id });
}

// Appends songs for the paths; with `play`, plays the first of them.
export function add_paths(webamp, paths, play) {
  if (!paths.length) return;
  const first = webamp.store.getState().playlist.trackOrder.length;
  webamp.appendTracks(paths.map((p) => song_from_path(p)));
  if (play) select_index(webamp, first, true);
  show_status(`Added ${paths.length} ${paths.length === 1 ? 'track' : 'tracks'}`);
}
