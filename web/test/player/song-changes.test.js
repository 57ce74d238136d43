import assert from 'node:assert/strict';
import { describe, it } from 'node:test';

import {
  DETAILS_WAIT_MS, PIECE_SONGS, add_songs, one_song_change, song_detail, songs_added,
} from '../../src/player/song-changes.js';
import { playlist_reducer } from '../../src/playlist/playlist.js';

// The player's songs reducer in its own form: every change a copy of the
// whole map with one song replaced.
function songs(state = {}, action) {
  switch (action.type) {
    case 'ADD_TRACK_FROM_URL':
      return { ...state, [action.id]: { id: action.id, url: action.url, mediaTagsRequestStatus: 'INITIALIZED' } };
    case 'SET_MEDIA_TAGS':
      return { ...state, [action.id]: { ...state[action.id], title: action.title, mediaTagsRequestStatus: 'COMPLETE' } };
    default:
      return state;
  }
}

describe('changes to one song', () => {
  it('give what the reducer gives, and the same map for actions that change no song', () => {
    const start = { 1: { id: 1, url: 'a' }, 2: { id: 2, url: 'b' } };
    for (const action of [
      { type: 'ADD_TRACK_FROM_URL', id: 3, url: 'c' },
      { type: 'ADD_TRACK_FROM_URL', id: 0, url: 'first' },
      { type: 'SET_MEDIA_TAGS', id: 2, title: 'Two' },
      { type: 'PLAY_TRACK', id: 1 },
      { type: 'SET_VOLUME', volume: 3 },
    ]) {
      const expected = songs(start, action);
      const got = one_song_change(start, action, songs);
      assert.deepEqual(got, expected, action.type);
      assert.equal(got === start, expected === start, `${action.type} keeps the map only when unchanged`);
      assert.equal(got[1], start[1], 'the other songs are the same objects');
    }
    assert.deepEqual(one_song_change(undefined, { type: 'ADD_TRACK_FROM_URL', id: 5, url: 'e' }, songs), {
      5: { id: 5, url: 'e', mediaTagsRequestStatus: 'INITIALIZED' },
    });
  });

  it('leaves the map of the caller as it was', () => {
    const start = Object.freeze({ 1: Object.freeze({ id: 1, url: 'a' }) });
    const next = one_song_change(start, { type: 'SET_MEDIA_TAGS', id: 1, title: 'One' }, songs);
    assert.equal(next[1].title, 'One');
    assert.equal(start[1].title, undefined);
  });
});

// The player's own playlist reducer, for the one action the batches leave to it.
const own_playlist = (s, a) => (a.type === 'PLAY_TRACK' ? { ...s, currentTrack: a.id } : s);

describe('batches of songs', () => {
  // A store of the player's playlist and songs slices whose songs map is
  // counted each time it is copied.
  function store_with(n = 0) {
    let state = { playlist: { trackOrder: [], currentTrack: null, selectedTracks: [] }, tracks: {} };
    let copies = 0;
    const store = {
      dispatch(action) {
        if (typeof action === 'function') return action(store.dispatch, () => state);
        const tracks = one_song_change(state.tracks, action, songs);
        if (tracks !== state.tracks) copies++;
        state = { playlist: playlist_reducer(state.playlist, action, own_playlist), tracks };
        return action;
      },
      state: () => state,
      copies: () => copies,
      names: () => state.playlist.trackOrder.map((id) => state.tracks[id].url),
    };
    add(store, Array.from({ length: n }, (_, i) => `s${i}`));
    return store;
  }
  let next_id = 1;
  function add(store, urls, at = store.state().playlist.trackOrder.length) {
    add_songs(store.dispatch, urls, (url, i) => (dispatch) => {
      const id = next_id++;
      dispatch({ type: 'ADD_TRACK_FROM_URL', id, url, atIndex: at + i });
      dispatch({ type: 'SET_MEDIA_TAGS', id, title: url.toUpperCase() });
      dispatch({ type: 'PLAY_TRACK', id });
    }, at);
  }

  it('add a piece at once and the rest one per turn, the songs map copied once a piece', async () => {
    const store = store_with();
    const urls = Array.from({ length: 2 * PIECE_SONGS + 5 }, (_, i) => `u${i}`);
    add(store, urls);
    assert.equal(store.state().playlist.trackOrder.length, PIECE_SONGS, 'the first piece is in at once');
    await songs_added();
    assert.deepEqual(store.names(), urls);
    assert.equal(store.copies(), 3);
    const { tracks, playlist } = store.state();
    assert.equal(tracks[playlist.trackOrder[7]].title, 'U7', 'each song has its own tags');
    assert.equal(playlist.currentTrack, playlist.trackOrder.at(-1), 'the other actions follow their batch, in order');
  });

  it('keep the order of adds asked for while an earlier one goes in, and insert where asked', async () => {
    const store = store_with(3);
    await songs_added();
    const first = Array.from({ length: PIECE_SONGS + 1 }, (_, i) => `a${i}`);
    add(store, first);
    add(store, ['b0', 'b1']);
    add(store, ['c0'], 1);
    await songs_added();
    assert.deepEqual(store.names(), ['s0', 'c0', 's1', 's2', ...first, 'b0', 'b1']);
  });

  it('apply lengths and tags read one by one as one batch', async () => {
    const store = store_with(3);
    await songs_added();
    const before = store.copies();
    const [a, b] = store.state().playlist.trackOrder;
    song_detail(store.dispatch, { type: 'SET_MEDIA_TAGS', id: a, title: 'One' });
    song_detail(store.dispatch, { type: 'SET_MEDIA_TAGS', id: b, title: 'Two' });
    song_detail(store.dispatch, { type: 'SET_MEDIA_TAGS', id: a, title: 'One again' });
    assert.equal(store.copies(), before, 'nothing before the batch');
    await new Promise((resolve) => setTimeout(resolve, DETAILS_WAIT_MS + 50));
    assert.equal(store.copies(), before + 1);
    const { tracks } = store.state();
    assert.deepEqual([tracks[a].title, tracks[b].title], ['One again', 'Two']);
  });
});
