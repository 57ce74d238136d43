// The cover well's cost in the main page: the time from a song change to its
// cover drawn in the well, for a 3000 x 3000 JPEG in the song's tags, the
// same picture as a folder cover and drawn art for a song without one; then
// the page's JavaScript heap after 300 songs whose tags hold a 1 MB picture
// each (the cover cache keeps their data addresses). Chromium on the stand-in
// back end; a benchmark, it prints figures and fails only when it cannot
// measure.
//
//   VELMO_WEB_OUT=build/web node bench/web/cover.mjs [ROUNDS] [SONGS]

import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import { FAKE_MEDIA_SCRIPT } from '../../web/test/e2e/fake-media.js';
import { StandInBackEnd, close_browser, open_page } from '../../web/test/e2e/harness.js';

const rounds = Number(process.argv[2] ?? 5);
const MANY = Number(process.argv[3] ?? 300);
const folder = mkdtempSync(join(tmpdir(), 'velmo-cover-bench-'));

function jpeg(name, source) {
  const file = join(folder, name);
  execFileSync('ffmpeg', ['-nostdin', '-loglevel', 'error', '-y', '-f', 'lavfi', '-i', source,
    '-frames:v', '1', '-q:v', '3', file]);
  return readFileSync(file);
}

const big = jpeg('big.jpg', 'testsrc2=s=3000x3000');
// Noise does not compress: about 1 MB at this size.
const noisy = jpeg('noisy.jpg', 'nullsrc=s=1000x1000,geq=lum=random(1)*255:cb=random(2)*255:cr=random(3)*255');
const data_url = (bytes) => `data:image/jpeg;base64,${bytes.toString('base64')}`;
const big_url = data_url(big);

const kinds = ['tags', 'folder', 'drawn'];
const song = (kind, i) => `/music/${kind}${i}/song ${i}.mp3`;
const playlist = [];
const files = {};
for (let i = 0; i < rounds; i++) {
  for (const kind of kinds) {
    playlist.push({ p: song(kind, i), t: `${kind} ${i}`, a: `Band ${i}` });
    files[song(kind, i)] = Buffer.alloc(0);
  }
  files[`/music/folder${i}/cover.jpg`] = big;
}
for (let i = 0; i < MANY; i++) {
  playlist.push({ p: song('many', i), t: `many ${i}`, a: 'Band' });
  files[song('many', i)] = Buffer.alloc(0);
}

const backend = new StandInBackEnd({
  settings: JSON.stringify({ v: 4, size: 0, libOpen: false, playlist, current: 0,
    layout: { milkdrop: { position: { left: 275, top: 0 }, closed: true } } }),
  files,
  answers: {
    tag_read: ({ path }) => {
      // Each song's picture is its own: bytes after the picture's end differ.
      const many = /^\/music\/many(\d+)\//.exec(path);
      const art = path.startsWith('/music/tags') ? big_url : many ? data_url(Buffer.concat([noisy, Buffer.from(many[1])])) : '';
      return { path, title: '', artist: '', album: '', art };
    },
  },
});

const view = await open_page(backend, { init: [FAKE_MEDIA_SCRIPT] });
const { page } = view;
await backend.wait_for('app_ready', () => true, 60000);
await page.evaluate(() => window.__vel_test_page.then(() => true));
await page.locator('#vel-art.on').waitFor();

// Moves to the next song and answers the milliseconds until the well's
// picture has loaded with a new address.
const next_cover_ms = () => page.evaluate(async () => {
  const img = document.querySelector('#vel-art img');
  const before = img.src;
  const t0 = performance.now();
  (await window.__vel_test_page).webamp.nextTrack();
  await new Promise((resolve) => {
    const check = () => (img.src !== before && img.complete && img.naturalWidth > 0 ? resolve() : requestAnimationFrame(check));
    check();
  });
  return performance.now() - t0;
});

const times = Object.fromEntries(kinds.map((k) => [k, []]));
// The first song plays already: the next one is the first of the measured ones.
await page.evaluate(async () => (await window.__vel_test_page).webamp.nextTrack());
await page.evaluate(async () => (await window.__vel_test_page).webamp.previousTrack());
for (let i = 0; i < rounds; i++) {
  for (const kind of kinds) {
    if (i === 0 && kind === 'tags') continue;
    times[kind].push(await next_cover_ms());
  }
}
const median = (list) => [...list].sort((a, b) => a - b)[Math.floor(list.length / 2)];
for (const kind of kinds) {
  console.log(`song change -> cover shown, ${kind}: median ${median(times[kind]).toFixed(1)} ms over ${times[kind].length}`);
}

const cdp = await page.context().newCDPSession(page);
const heap_mb = async () => {
  await cdp.send('HeapProfiler.collectGarbage');
  const { usedSize } = await cdp.send('Runtime.getHeapUsage');
  return usedSize / 1048576;
};
const before = await heap_mb();
for (let i = 0; i < MANY; i++) await next_cover_ms();
const after = await heap_mb();
console.log(`JS heap: ${before.toFixed(1)} MB before, ${after.toFixed(1)} MB after ${MANY} songs with a ${(noisy.length / 1048576).toFixed(2)} MB tag cover each`);

await view.close();
await close_browser();
rmSync(folder, { recursive: true, force: true });
