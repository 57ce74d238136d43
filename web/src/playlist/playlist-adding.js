// Selecting songs and adding them to the player's playlist: songs made from
// paths, added from files, inserted at a place or queued to play next.

import { file_name, pick_files, pick_folder, song_url, strip_extension } from '../back-end/bridge.js';
import { show_notice, show_status } from '../top-bar/messages.js';
import { warn_if_cut } from '../start/command-line-files.js';
import { add_songs } from '../player/song-changes.js';
import { current_index, gone_slot, has_left, is_stopped, play_next_queue, plural, title_lookup } from './playlist.js';

// Songs this page inserts get ids far above the player's own.
let next_song_id = 1e9;

// Plays the song at `index`, or, unless `play` is set, only loads it while
// the player is stopped.
export function select_index(webamp, index, play = false) {
  const state = webamp.store.getState();
  const id = state.playlist.trackOrder[index];
  if (id == null) return;
  webamp.store.dispatch({ type: !play && is_stopped(state.media.status) ? 'BUFFER_TRACK' : 'PLAY_TRACK', id });
}

// A stopped player whose current song is missing selects one: the song at
// the place of a finished song that left the list, else the first. Runs at
// every change of the player's state, once per burst of changes.
let auto_select_due = false;
export function auto_select(webamp) {
  const wanted = () => {
    const { playlist, media } = webamp.store.getState();
    const left = has_left(playlist);
    if (playlist.currentTrack != null && !left) return false;
    if (!playlist.trackOrder.length && !left) return false;
    return media.status === 'STOPPED' || media.status === 'ENDED';
  };
  if (auto_select_due || !wanted()) return;
  auto_select_due = true;
  setTimeout(() => {
    auto_select_due = false;
    if (!wanted()) return;
    const { playlist } = webamp.store.getState();
    const n = playlist.trackOrder.length;
    if (!n) {
      webamp.store.dispatch({ type: 'REMOVE_ALL_TRACKS', clear: true });
      return;
    }
    const index = has_left(playlist) ? Math.min(gone_slot(playlist), n - 1) : 0;
    webamp.store.dispatch({ type: 'BUFFER_TRACK', id: playlist.trackOrder[index] });
  }, 0);
}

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

// Appends songs for the paths; with `play`, plays the first of them.
export function add_paths(webamp, paths, play) {
  if (!paths.length) return;
  const first = webamp.store.getState().playlist.trackOrder.length;
  webamp.appendTracks(paths.map((p) => song_from_path(p)));
  if (play) select_index(webamp, first, true);
  show_status(`Added ${plural(paths.length, 'track')}`);
}

// The add-files dialog (or another chooser, `pick`): the chosen files go to
// the end, and the first of them plays when the playlist was empty.
// The songs of a folder the user picks (`pick()`, the back end's picker);
// when the walk's limit left songs out, a notice says how many it took.
export async function pick_folder_songs(pick = pick_folder) {
  const picked = await pick();
  if (!Array.isArray(picked)) return picked;
  warn_if_cut(picked, (text) => show_notice(text, 'warn'));
  return picked.filter((e) => typeof e === 'string');
}

export async function add_files(webamp, pick = pick_files) {
  let paths;
  try {
    paths = await pick();
  } catch (e) {
    show_status(String(e));
    return;
  }
  if (!Array.isArray(paths)) return;
  add_paths(webamp, paths, webamp.store.getState().playlist.trackOrder.length === 0);
}

// The thunk that adds one song at an index under id `id`, with its duration
// and tags; its format is read from the file once it plays (song-format.js).
function add_song_as(song, id) {
  return (dispatch) => {
    const send = (action) => dispatch({ ...action, id });
    send({ type: 'ADD_TRACK_FROM_URL', url: song.url, defaultName: song.defaultName, duration: song.duration });
    if (song.duration > 0) send({ type: 'SET_MEDIA_DURATION', duration: song.duration });
    const meta = song.metaData;
    send({
      type: 'SET_MEDIA_TAGS',
      title: meta ? meta.title : song.defaultName,
      artist: meta ? meta.artist : '',
      album: meta ? meta.album : '',
    });
  };
}

// Adds songs before the song at `index` under new ids, in batches
// (song-changes.js), and answers the ids.
function add_songs_at(webamp, songs, index) {
  const ids = songs.map(() => next_song_id++);
  add_songs(webamp.store.dispatch, songs, (song, i) => add_song_as(song, ids[i]), index);
  return ids;
}

// Inserts songs before the song at `index`; an index outside the list appends.
export function insert_at(webamp, songs, index) {
  const n = webamp.store.getState().playlist.trackOrder.length;
  if (index < 0 || index >= n) {
    webamp.appendTracks(songs);
    return;
  }
  add_songs_at(webamp, songs, index);
}

function song_title(song) {
  return song.metaData?.title || song.defaultName;
}

// Puts songs right after the current song, behind those put there before
// and not yet passed; with no current song, at the end, playing the first.
export function play_next(webamp, songs) {
  if (!songs.length) return;
  const { playlist, media } = webamp.store.getState();
  const order = playlist.trackOrder;
  const c = current_index(playlist);
  const has_current = c >= 0 || has_left(playlist);
  let index;
  if (has_current) {
    index = c + 1;
    const still_ahead = play_next_queue.filter((id) => order.indexOf(id) > c);
    play_next_queue.splice(0, play_next_queue.length, ...still_ahead);
    for (const id of still_ahead) index = Math.max(index, order.indexOf(id) + 1);
  } else {
    index = order.length;
    play_next_queue.length = 0;
  }
  const ids = add_songs_at(webamp, songs, index);
  play_next_queue.push(...ids);
  // A song that left the list but still plays is a current song: it is not
  // cut short.
  if (!has_current || is_stopped(media.status)) {
    webamp.store.dispatch({ type: 'PLAY_TRACK', id: ids[0] });
    show_status(songs.length === 1 ? 'Playing' : `Playing ${songs.length} tracks`);
  } else {
    show_status(songs.length === 1 ? `Plays next: ${song_title(songs[0])}` : `${songs.length} tracks play next`);
  }
}
