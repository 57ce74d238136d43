// A stand-in for the player (webamp) in node: its store's playlist, media and
// tracks slices with the player's own handling of the actions the page sends,
// the playlist and the songs run through the page's reducers as in the
// patched player, and its next-song step. Songs are made from paths by the
// page's song_from_path.

import { next_track_id, playlist_reducer } from '../../src/playlist/playlist.js';
import { song_from_path } from '../../src/playlist/playlist-adding.js';
import { one_song_change } from '../../src/player/song-changes.js';

// The player's own playlist reducer, for the actions the page uses.
function own_playlist(state, action) {
  switch (action.type) {
    case 'ADD_TRACK_FROM_URL': {
      const at = action.atIndex ?? state.trackOrder.length;
      const order = state.trackOrder;
      return { ...state, trackOrder: [...order.slice(0, at), Number(action.id), ...order.slice(at)], lastSelectedIndex: null };
    }
    case 'SET_TRACK_ORDER':
      return { ...state, trackOrder: action.trackOrder };
    case 'PLAY_TRACK':
    case 'BUFFER_TRACK':
      return { ...state, currentTrack: action.id };
    case 'SELECT_ALL':
      return { ...state, selectedTracks: [...state.trackOrder] };
    case 'SELECT_ZERO':
      return { ...state, selectedTracks: [] };
    case 'INVERT_SELECTION':
      return { ...state, selectedTracks: state.trackOrder.filter((id) => !state.selectedTracks.includes(id)) };
    case 'DRAG_SELECTED': {
      // Moves every highlighted song by the offset, the others fill the gaps.
      const order = state.trackOrder;
      const picked = (i) => state.selectedTracks.includes(order[i]);
      const out = [];
      let next = 0;
      for (let i = 0; i < order.length; i++) {
        const from = i - action.offset;
        if (from >= 0 && from < order.length && picked(from)) {
          out.push(order[from]);
        } else {
          while (next < order.length && picked(next)) next++;
          out.push(order[next++]);
        }
      }
      return { ...state, trackOrder: out, lastSelectedIndex: null };
    }
    default:
      return state;
  }
}

function media_reducer(state, action) {
  switch (action.type) {
    case 'PLAY_TRACK':
    case 'PLAY':
      return { ...state, status: 'PLAYING' };
    case 'STOP':
      return { ...state, status: 'STOPPED' };
    case 'PAUSE':
      return { ...state, status: 'PAUSED' };
    case 'IS_STOPPED':
      return { ...state, status: 'ENDED' };
    case 'TOGGLE_SHUFFLE':
      return { ...state, shuffle: !state.shuffle };
    case 'TOGGLE_REPEAT':
      return { ...state, repeat: !state.repeat };
    default:
      return state;
  }
}

function tracks_reducer(state, action) {
  const track = state[action.id];
  switch (action.type) {
    case 'ADD_TRACK_FROM_URL':
      return {
        ...state,
        [action.id]: { id: Number(action.id), url: action.url, defaultName: action.defaultName, duration: action.duration ?? null },
      };
    case 'SET_MEDIA_DURATION':
      return { ...state, [action.id]: { ...track, duration: action.duration } };
    case 'SET_MEDIA_TAGS':
      return {
        ...state,
        [action.id]: {
          ...track,
          title: action.title,
          artist: action.artist,
          album: action.album,
          kbps: action.bitrate != null ? String(action.bitrate / 1000) : track.kbps,
        },
      };
    default:
      return state;
  }
}

let unique = 1;

// A player holding songs for `paths` (or records { p, t, a, d }); `current`
// is the index of the current song, `status` the media status.
export function fake_player({ songs = [], current = -1, status = 'STOPPED', repeat = false, shuffle = false } = {}) {
  let state = {
    playlist: { trackOrder: [], currentTrack: null, selectedTracks: [], lastSelectedIndex: null },
    media: { status, repeat, shuffle },
    tracks: {},
  };
  const actions = [];
  const store = {
    getState: () => state,
    dispatch(action) {
      if (typeof action === 'function') return action(store.dispatch, store.getState);
      actions.push(action);
      state = {
        playlist: playlist_reducer(state.playlist, action, own_playlist),
        media: media_reducer(state.media, action),
        tracks: one_song_change(state.tracks, action, tracks_reducer),
      };
      return action;
    },
  };
  const player = {
    store,
    actions,
    appendTracks(list) {
      const at = state.playlist.trackOrder.length;
      list.forEach((song, i) => {
        const id = unique++;
        store.dispatch({ type: 'ADD_TRACK_FROM_URL', id, url: song.url, defaultName: song.defaultName, duration: song.duration, atIndex: at + i });
        if (song.metaData) store.dispatch({ type: 'SET_MEDIA_TAGS', id, ...song.metaData });
      });
    },
    // The patched player's next-song step.
    step(n = 1) {
      const id = next_track_id(state, n);
      if (id == null) store.dispatch({ type: 'IS_STOPPED' });
      else store.dispatch({ type: state.media.status === 'STOPPED' ? 'BUFFER_TRACK' : 'PLAY_TRACK', id });
      return id;
    },
    ids: () => state.playlist.trackOrder,
    // The songs' names (file names without their extension) in list order.
    names: () => state.playlist.trackOrder.map((id) => state.tracks[id].defaultName),
    name_of: (id) => state.tracks[id]?.defaultName ?? null,
    id_of: (name) => Number(Object.values(state.tracks).find((t) => t.defaultName === name)?.id),
    select(...names) {
      state = { ...state, playlist: { ...state.playlist, selectedTracks: names.map((n) => player.id_of(n)) } };
    },
  };
  player.appendTracks(songs.map((s) => (typeof s === 'string' ? song_from_path(s) : song_from_path(s.p, s))));
  if (current >= 0) {
    const id = state.playlist.trackOrder[current];
    state = { ...state, playlist: { ...state.playlist, currentTrack: id } };
  }
  actions.length = 0;
  return player;
}

// Paths /m/<name>.mp3 for the names.
export const paths = (...names) => names.map((n) => `/m/${n}.mp3`);
