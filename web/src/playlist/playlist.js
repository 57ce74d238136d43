// The player's playlist as the rest of the page sees it, and the rules the
// player itself follows through `webamp_hook` (patches/webamp.mjs): the
// playing song survives being taken out, next and previous continue from its
// place, a stopped player always has a song selected; songs made from paths,
// adding, inserting and "play next", the edits with their messages, titles
// from the library, moving songs to the Trash and counting plays.

import {
  exists,
  file_name,
  is_server_mode,
  path_of_url,
  pick_files,
  record_play,
  recycle_files,
  song_url,
  strip_extension,
  tag_read,
} from '../back-end/bridge.js';
import { confirm_dialog } from '../dialogs/dialogs.js';
import { show_notice, show_status } from '../top-bar/messages.js';

// Lower-cased path -> library row; filled when the library listing loads.
export const title_lookup = new Map();

// Ids of songs that stopped being the current song.
export const played_ids = new Set();

// Ids inserted by `play_next` that have not been passed yet.
export const play_next_queue = [];

// Songs this page inserts get ids far above the player's own.
let next_song_id = 1e9;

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
const MAX_TAG_READS = 200;
const FLASH_MS = 350;

export function plural(n, word) {
  return `${n} ${n === 1 ? word : `${word}s`}`;
}

const songs_text = (n) => plural(n, 'song');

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

// A song inserted right at the place of a song that left the list is the
// first one after that place, so it plays next; one inserted before the place
// moves the place along when no song marks it.
function after_insert(before, after, action) {
  if (!has_left(before)) return after;
  const slot = gone_slot(before);
  const at = action.atIndex ?? before.trackOrder.length;
  if (at === slot) return { ...after, afterGone: Number(action.id), gonePos: slot };
  const marked = before.afterGone != null && before.trackOrder.includes(before.afterGone);
  if (at < slot && !marked) return { ...after, gonePos: slot + 1 };
  return after;
}

// The player's playlist reducer with our changes; `own` is the player's.
export function playlist_reducer(state, action, own) {
  switch (action.type) {
    case 'REMOVE_TRACKS':
      return after_removal(state, action.ids);
    case 'REMOVE_ALL_TRACKS':
      return after_clear(state, action.clear === true);
    case 'ADD_TRACK_FROM_URL':
      return after_insert(state, own(state, action), action);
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

// ---------------------------------------------------------------------------
// Selection and adding songs

function is_stopped(status) {
  return status !== 'PLAYING' && status !== 'PAUSED';
}

function is_playing(webamp) {
  return webamp.store.getState().media.status === 'PLAYING';
}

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

// Adds one song at an index under a new id, with its duration and tags; its
// format is read from the file once it plays (song-format.js).
function add_song_at(webamp, song, index) {
  const id = next_song_id++;
  const dispatch = (action) => webamp.store.dispatch({ ...action, id });
  dispatch({ type: 'ADD_TRACK_FROM_URL', url: song.url, defaultName: song.defaultName, duration: song.duration, atIndex: index });
  if (song.duration > 0) dispatch({ type: 'SET_MEDIA_DURATION', duration: song.duration });
  const meta = song.metaData;
  dispatch({
    type: 'SET_MEDIA_TAGS',
    title: meta ? meta.title : song.defaultName,
    artist: meta ? meta.artist : '',
    album: meta ? meta.album : '',
  });
  return id;
}

// Inserts songs before the song at `index`; an index outside the list appends.
export function insert_at(webamp, songs, index) {
  const n = webamp.store.getState().playlist.trackOrder.length;
  if (index < 0 || index >= n) {
    webamp.appendTracks(songs);
    return;
  }
  songs.forEach((song, i) => add_song_at(webamp, song, index + i));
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
  const ids = songs.map((song, i) => add_song_at(webamp, song, index + i));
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

// ---------------------------------------------------------------------------
// Editing the list

export function selected_in_order(playlist) {
  const selected = new Set(playlist.selectedTracks);
  return playlist.trackOrder.filter((id) => selected.has(id));
}

// " - the one playing finishes first" when the playing song has left the list.
export function finishes_first(webamp) {
  const { playlist, media } = webamp.store.getState();
  return has_left(playlist) && media.status === 'PLAYING' ? ' - the one playing finishes first' : '';
}

function remove_ids(webamp, ids) {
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

// ---------------------------------------------------------------------------
// Titles and tags

// Sets a song's title, artist and album, keeping its sample rate, bit rate
// and channels (read from the file itself: song-format.js).
function set_song_tags(webamp, id, track, { title, artist, album }) {
  webamp.store.dispatch({
    type: 'SET_MEDIA_TAGS',
    id,
    title,
    artist,
    album,
    albumArtUrl: track.albumArtUrl ?? null,
  });
}

// Once the library listing has loaded: playlist songs the library knows get
// its title, artist and album where these differ.
export function sync_titles(webamp) {
  for (const { id, track, path } of songs_with_paths(webamp)) {
    const row = title_lookup.get(path.toLowerCase());
    if (!row) continue;
    const tags = { title: row.t || track.defaultName, artist: row.a ?? '', album: row.al ?? '' };
    if (tags.title !== track.title || tags.artist !== (track.artist ?? '') || tags.album !== (track.album ?? '')) {
      set_song_tags(webamp, id, track, tags);
    }
  }
}

// Re-reads the tags of songs whose files changed (the first 200 paths) and
// passes them to the library's rows and the playlist's songs.
export async function refresh_tags(webamp, paths) {
  const answers = [];
  for (const path of paths.slice(0, MAX_TAG_READS)) {
    try {
      answers.push(await tag_read(path));
    } catch {
      // A song whose tags cannot be read stays as it was.
    }
  }
  if (!answers.length) return;
  library()?.patch_rows(answers);
  for (const info of answers) {
    const key = String(info.path ?? '').toLowerCase();
    const row = title_lookup.get(key);
    if (row) Object.assign(row, { t: info.title, a: info.artist, al: info.album, g: info.genre });
    // The playlist is read again for each answer: it may have changed meanwhile.
    for (const { id, track, path } of songs_with_paths(webamp)) {
      if (path.toLowerCase() !== key) continue;
      set_song_tags(webamp, id, track, { title: info.title || track.defaultName, artist: info.artist ?? '', album: info.album ?? '' });
    }
  }
}

// ---------------------------------------------------------------------------
// Songs leaving the computer

// The confirmation's message: what goes, then what that means.
function trash_message(rows) {
  const parts = [];
  if (rows.length === 1) {
    const [row] = rows;
    const title = row.t || file_name(row.p);
    parts.push({ bold: row.a ? `${row.a} - ${title}` : title }, '\n', row.p, '\n\n');
  } else {
    parts.push({ bold: `${rows.length} tracks` }, '\n\n');
  }
  parts.push(rows.length === 1
    ? 'The file is removed from your drive, the library and the playlist. You can get it back from the Trash.'
    : 'The files are removed from your drive, the library and the playlist. You can get them back from the Trash.');
  return parts;
}

// Moves the rows' songs (`p`, `a`, `t`) to the Trash after asking, and takes
// the moved ones out of the playlist and the library.
export async function recycle_songs(webamp, rows) {
  if (!rows.length) return;
  const { playlist, tracks } = webamp.store.getState();
  const playing = (track_path(tracks[playlist.currentTrack]) ?? '').toLowerCase();
  if (is_playing(webamp) && playing && rows.some((r) => r.p.toLowerCase() === playing)) {
    show_status('That track is playing - skip or stop it first');
    return;
  }
  if (!(await confirm_dialog('MOVE TO TRASH', trash_message(rows), 'Move to Trash'))) return;
  let moved;
  try {
    moved = await recycle_files(rows.map((r) => r.p));
  } catch (e) {
    show_status(`Not moved: ${e}`);
    return;
  }
  if (!moved.length) {
    show_status('Nothing was moved');
    return;
  }
  const gone = new Set(moved.map((p) => p.toLowerCase()));
  const ids = songs_with_paths(webamp).filter((s) => gone.has(s.path.toLowerCase())).map((s) => s.id);
  if (ids.length) remove_ids(webamp, ids);
  library()?.remove_paths(moved);
  show_status(`Moved ${moved.length} ${moved.length === 1 ? 'file' : 'files'} to the Trash`);
}

// A song that plays for 30 s without a pause counts as played; the player
// announces the playing song at every start and resume, and none at a pause
// or a stop.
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
