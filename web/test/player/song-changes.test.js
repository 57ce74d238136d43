import assert from 'node:assert/strict';
import { describe, it } from 'node:test';

import { one_song_change } from '../../src/player/song-changes.js';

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
