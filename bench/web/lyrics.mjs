// The lyrics panel's cost in the main page: the time each 200 ms tick takes
// while a 300-line timed lyric plays with the mark moving at every tick, with
// the panel alone and with the line laid over a visuals-sized canvas too.
// Beside it, as the floor, an empty 200 ms timer timed the same way in the
// same page. Chromium on the stand-in back end; a benchmark, it prints
// figures and fails only when it cannot measure.
//
//   VELMO_WEB_OUT=build/web node bench/web/lyrics.mjs [SECONDS per phase]

import { FAKE_MEDIA_SCRIPT } from '../../web/test/e2e/fake-media.js';
import { StandInBackEnd, close_browser, open_page } from '../../web/test/e2e/harness.js';

const seconds = Number(process.argv[2] ?? 10);
const SONG = '/music/long.wav';
const LINES = 300;
const text = Array.from({ length: LINES }, (_, i) => {
  const t = i * 0.5;
  return `[${String(Math.floor(t / 60)).padStart(2, '0')}:${(t % 60).toFixed(2).padStart(5, '0')}]line ${i + 1} of the song`;
}).join('\n');

// Times the callbacks of 200 ms timers: the first one made after the lyrics
// panel is in the page is its tick; the bench's own empty one is the floor.
const TIMING_SCRIPT = `(() => {
  const plain = window.setInterval.bind(window);
  window.__ticks = { lyrics: [], floor: [] };
  let lyrics_taken = false;
  window.setInterval = (fn, ms, ...rest) => {
    if (ms !== 200 || typeof fn !== 'function') return plain(fn, ms, ...rest);
    let into = null;
    if (fn.__floor) into = window.__ticks.floor;
    else if (!lyrics_taken && document.querySelector('vel-lyr')) { lyrics_taken = true; into = window.__ticks.lyrics; }
    if (!into) return plain(fn, ms, ...rest);
    return plain(() => {
      const t0 = performance.now();
      fn(...rest);
      if (window.__ticks.on) into.push(performance.now() - t0);
    }, ms);
  };
})();`;

const backend = new StandInBackEnd({
  settings: JSON.stringify({ v: 4, size: -1, libOpen: false, lyr: { on: true }, playlist: [{ p: SONG, t: 'Long', a: 'Band' }] }),
  files: { [SONG]: Buffer.alloc(0) },
  answers: {
    lyrics_get: () => ({ text, synced: true, src: 'lrc', file: '/music/long.lrc' }),
    lyrics_scan_state: () => ({ running: false, total: 0, done: 0, had: 0, found: 0, missed: 0, failed: 0, current: '', msg: '' }),
  },
});
const view = await open_page(backend, { init: [FAKE_MEDIA_SCRIPT, TIMING_SCRIPT] });
const { page } = view;
await backend.wait_for('app_ready', () => true, 60000);
await page.evaluate(() => window.__vel_test_page.then(() => true));
await page.evaluate(() => {
  window.__fake_media.durations = new Proxy({}, { get: () => 600 });
});
await page.locator('#playlist-window .playlist-track-titles .track-cell').first().dblclick();
await page.waitForFunction(() => window.__fake_media.engine?.status === 'PLAYING');
// A text this long is drawn as a stretch of rows around the view.
await page.waitForFunction(() => document.querySelectorAll('vel-lyr .lyr-line').length > 0);

// The song runs at 2.5 times its speed, so every tick lands on a new line.
await page.evaluate(() => {
  const floor = () => {};
  floor.__floor = true;
  setInterval(floor, 200);
  setInterval(() => window.__fake_media.engine.advance(0.125), 50);
});

async function phase(name, prepare) {
  await page.evaluate(prepare);
  await page.evaluate(() => {
    window.__ticks.lyrics.length = 0;
    window.__ticks.floor.length = 0;
    window.__ticks.on = true;
  });
  await page.waitForTimeout(seconds * 1000);
  const ticks = await page.evaluate(() => {
    window.__ticks.on = false;
    return window.__ticks;
  });
  if (!ticks.lyrics.length) throw new Error(`no lyrics tick was timed (${name})`);
  const stats = (v) => {
    const s = [...v].sort((a, b) => a - b);
    return `median ${s[Math.floor(s.length / 2)].toFixed(3)} ms, worst ${s.at(-1).toFixed(3)} ms over ${s.length} ticks`;
  };
  console.log(`${name.padEnd(34)} ${stats(ticks.lyrics)}`);
  console.log(`${'  floor: an empty 200 ms timer'.padEnd(34)} ${stats(ticks.floor)}`);
}

try {
  console.log(`\nLyrics panel, time per 200 ms tick (${LINES} timed lines, a new line every tick, ${seconds} s each)`);
  await phase('panel open', () => {});
  await phase('panel open + over 640x360 visuals', () => {
    const c = document.createElement('canvas');
    Object.assign(c.style, { position: 'fixed', left: '300px', top: '40px', width: '640px', height: '360px' });
    document.body.append(c);
    document.querySelector('vel-lyr button[title^="Show the line"]').click();
  });
  const marked = await page.evaluate(() => document.querySelector('vel-lyr .lyr-line.cur')?.textContent);
  if (!marked) throw new Error('no line was marked');
} finally {
  await view.close();
  await close_browser();
}
