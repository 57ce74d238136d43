import assert from 'node:assert/strict';
import { after, describe, it } from 'node:test';

import { QUIET_LAYOUT, close_browser, open_started_page } from './harness.js';
import { PIECE_SONGS } from '../../src/player/song-changes.js';

after(close_browser);

// In the page: adds `n` songs (with titles and lengths, so that nothing is
// read from their files) through the player's own appendTracks and waits
// until all are in. Answers how often the songs map changed meanwhile, and
// the longest the page was held (the longest gap of a timer that asks to run
// at once, again and again).
async function add_songs(page, n) {
  return page.evaluate(async (count) => {
    const { webamp } = await window.__vel_test_page;
    const { store } = webamp;
    const before = store.getState().playlist.trackOrder.length;
    let maps = 0;
    let last = store.getState().tracks;
    const stop = store.subscribe(() => {
      if (store.getState().tracks !== last) maps++;
      last = store.getState().tracks;
    });
    let held = 0;
    let tick = performance.now();
    let ticking = true;
    const ticker = () => {
      const now = performance.now();
      held = Math.max(held, now - tick);
      tick = now;
      if (ticking) setTimeout(ticker, 0);
    };
    const songs = Array.from({ length: count }, (_, i) => ({
      url: `http://127.0.0.1:9/music/${i}.mp3`,
      defaultName: `Song ${i}`,
      duration: 180 + (i % 60),
      metaData: { title: `Song ${i}`, artist: `Artist ${i % 100}`, album: `Album ${i % 30}` },
    }));
    setTimeout(ticker, 0);
    tick = performance.now();
    webamp.appendTracks(songs);
    while (store.getState().playlist.trackOrder.length < before + count) await new Promise((r) => setTimeout(r, 5));
    ticking = false;
    stop();
    const { playlist, tracks } = store.getState();
    const last_song = tracks[playlist.trackOrder.at(-1)];
    return { maps, held, added: playlist.trackOrder.length - before, last_title: last_song.title };
  }, n);
}

describe('adding thousands of songs', () => {
  it('copies the songs once a piece and never holds the page for long', async () => {
    const { view, page } = await open_started_page({ size: -1, libOpen: false, layout: QUIET_LAYOUT });
    try {
      for (const n of [2000, 8000]) {
        const got = await add_songs(page, n);
        assert.equal(got.added, n);
        assert.equal(got.last_title, `Song ${n - 1}`);
        // One copy of the songs for each piece, not one for every song (the
        // details come with the songs here).
        assert.ok(got.maps <= Math.ceil(n / PIECE_SONGS) + 1, `${n} songs changed the songs map ${got.maps} times`);
        // A piece holds the page for a few milliseconds; a bound far above
        // that keeps a busy machine from failing the test.
        assert.ok(got.held < 1000, `${n} songs held the page for ${got.held.toFixed(0)} ms`);
      }
      assert.deepEqual(view.errors, []);
    } finally {
      await view.close();
    }
  });
});
