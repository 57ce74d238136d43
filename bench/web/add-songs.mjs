// Thousands of songs in the player's playlist, in Chromium with the stand-in
// back end: adding 1k / 5k / 20k / 50k songs at once, as a dropped folder
// adds them (no titles or lengths, so the player reads them afterwards), with
// the longest the page was held, the time until all were in and the page's
// script memory; beside it the floor, the same songs made and put in one map
// bare in the same page. Then the start with 5,000 and 20,000 saved songs
// until the whole playlist is in, beside the start with none. Prints
// figures; never fails on them.

import { FAKE_MEDIA_SCRIPT } from '../../web/test/e2e/fake-media.js';
import { QUIET_LAYOUT, StandInBackEnd, close_browser, open_page } from '../../web/test/e2e/harness.js';

const GIVE_UP_MS = 240000;
const path_of = (i) => `/music/Album ${Math.floor(i / 20)}/${String(i % 20).padStart(2, '0')} Song ${i}.mp3`;

// In the page: adds `n` songs and answers the longest task the page ran
// meanwhile (0 when none took over 50 ms), the time until all were in, and
// the floor.
async function add_in_page(page, n, give_up_ms) {
  return page.evaluate(async ([count, give_up]) => {
    const { webamp } = await window.__vel_test_page;
    const { store } = webamp;
    const url = (i) => `http://127.0.0.1:9/music/Album%20${Math.floor(i / 20)}/Song%20${i}.mp3`;
    const t_floor = performance.now();
    const bare = {};
    for (let i = 0; i < count; i++) bare[i] = { url: url(i), defaultName: `Song ${i}` };
    const floor = performance.now() - t_floor;
    const songs = Array.from({ length: count }, (_, i) => ({ url: url(i), defaultName: `Song ${i}` }));
    // The page's long tasks, as the browser reports them: a click waits
    // for the one it comes in.
    let held = 0;
    const tasks = new PerformanceObserver((list) => {
      for (const task of list.getEntries()) held = Math.max(held, task.duration);
    });
    tasks.observe({ type: 'longtask' });
    const before = store.getState().playlist.trackOrder.length;
    const t0 = performance.now();
    webamp.appendTracks(songs);
    while (store.getState().playlist.trackOrder.length < before + count && performance.now() - t0 < give_up) {
      await new Promise((r) => setTimeout(r, 5));
    }
    const all_in = performance.now() - t0;
    await new Promise((r) => setTimeout(r, 100));
    tasks.takeRecords().forEach((task) => { held = Math.max(held, task.duration); });
    tasks.disconnect();
    return { held, all_in, floor, done: store.getState().playlist.trackOrder.length - before === count };
  }, [n, give_up_ms]);
}

async function heap_mb(page) {
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('HeapProfiler.collectGarbage');
  const { usedSize } = await cdp.send('Runtime.getHeapUsage');
  await cdp.detach();
  return usedSize / 1e6;
}

async function adding(n) {
  const backend = new StandInBackEnd({
    settings: JSON.stringify({ v: 4, size: -1, libOpen: false, layout: QUIET_LAYOUT }),
    answers: { plays: () => [], pl_list: () => [] },
  });
  const view = await open_page(backend, { init: [FAKE_MEDIA_SCRIPT] });
  try {
    await backend.wait_for('app_ready', () => true, 60000);
    await view.page.evaluate(() => window.__vel_test_page.then(() => true));
    const before_mb = await heap_mb(view.page);
    const got = await add_in_page(view.page, n, GIVE_UP_MS);
    const mb = await heap_mb(view.page);
    const all_in = got.done ? `all in after ${got.all_in.toFixed(0)} ms` : `not all in after ${GIVE_UP_MS / 1000} s`;
    console.log(`adding ${n} songs: longest page hold ${got.held.toFixed(0)} ms, ${all_in}, `
      + `script memory ${mb.toFixed(0)} MB (${before_mb.toFixed(0)} MB before); `
      + `floor, the songs made and mapped bare: ${got.floor.toFixed(0)} ms`);
  } finally {
    await view.close();
  }
}

// From opening the page until its playlist holds the `n` saved songs.
async function start_with(n) {
  const playlist = Array.from({ length: n }, (_, i) => ({ p: path_of(i), t: `Song ${i}`, a: `Artist ${i % 300}`, d: 200 }));
  const backend = new StandInBackEnd({
    settings: JSON.stringify({ v: 4, size: -1, libOpen: false, layout: QUIET_LAYOUT, playlist }),
    answers: { exists: ({ paths }) => paths.map(() => true), plays: () => [], pl_list: () => [] },
  });
  const t0 = Date.now();
  const view = await open_page(backend, { init: [FAKE_MEDIA_SCRIPT] });
  try {
    const ready = await backend.wait_for('app_ready', () => true, GIVE_UP_MS / 3);
    await view.page.waitForFunction(async (count) => {
      const { webamp } = await window.__vel_test_page;
      return webamp.store.getState().playlist.trackOrder.length >= count;
    }, n, { timeout: GIVE_UP_MS, polling: 50 });
    return { ready: ready.at - t0, all_in: Date.now() - t0 };
  } finally {
    await view.close();
  }
}

try {
  for (const n of [1000, 5000, 20000, 50000]) await adding(n);
  const bare = await start_with(0);
  for (const n of [5000, 20000]) {
    const s = await start_with(n);
    console.log(`start with ${n} saved songs: ready after ${s.ready} ms, the whole playlist in after ${s.all_in} ms; `
      + `reference, the start with none: ready after ${bare.ready} ms`);
  }
} finally {
  await close_browser();
}
