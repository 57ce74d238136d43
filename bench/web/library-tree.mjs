// The library tree's clicks at size: 100,000 songs by 50,000 artists, each
// click timed in Chromium from the press to its handlers' end with the
// page's style and layout done, beside the same clicks in a library of 300
// songs by 20 artists measured in the same run and the 100 ms every click
// must stay under. Prints figures; never fails on them.

import { FAKE_MEDIA_SCRIPT } from '../../web/test/e2e/fake-media.js';
import { StandInBackEnd, close_browser, open_page } from '../../web/test/e2e/harness.js';

const GOAL_MS = 100;
const RUNS = 5;
const GENRES = ['Deep House', 'Techno', 'Punk Rock', 'Jazz', 'Soul', 'Metal', 'Pop', '', 'Reggae', 'Ambient'];

function rows(songs, artists) {
  return Array.from({ length: songs }, (_, i) => ({
    p: `/music/Artist ${i % artists}/${String(i).padStart(6, '0')} Song ${i}.mp3`,
    t: `Song ${i}`, a: `Artist ${i % artists}`, al: `Album ${i % 700}`, g: GENRES[i % GENRES.length],
    b: 90 + (i % 60), k: '8A', d: 180 + (i % 120), ad: 1700000000 + i, h: false, f: '', y: 1970 + (i % 50),
  }));
}

// Each step in the page: what it clicks (or scrolls) and the time until the
// page has done its style and layout after it.
const STEPS = [
  ['open "+ Artists"', '#lib .lb-group[data-group="artists"]', 0],
  ['click the first artist', '#lib .lb-branch [data-node^="ar:"]'],
  ['scroll the tree to the middle and click an artist', '#lib .lb-branch [data-node^="ar:"]', 0.5],
  ['click "All Tracks"', '#lib [data-node="all"]', 0],
  ['open "+ Genres"', '#lib .lb-group[data-group="genres"]'],
  ['click a genre family', '#lib [data-node^="gf:"]'],
  ['close "- Genres"', '#lib .lb-group[data-group="genres"]'],
  ['close "- Artists"', '#lib .lb-group[data-group="artists"]', 0],
];

const timed_steps = (page) => page.evaluate(async (steps) => {
  const frame = () => new Promise((ok) => requestAnimationFrame(() => setTimeout(ok)));
  const out = [];
  for (const [, selector, scroll] of steps) {
    const tree = document.querySelector('#lib .lb-tree');
    if (scroll !== undefined) {
      tree.scrollTop = tree.scrollHeight * scroll;
      await frame();
    }
    await frame();
    const target = [...document.querySelectorAll(selector)].find((el) => {
      const box = el.getBoundingClientRect();
      const view = tree.getBoundingClientRect();
      return box.height > 0 && box.top >= view.top && box.bottom <= view.bottom;
    });
    const t0 = performance.now();
    target.click();
    void document.body.offsetHeight;
    out.push(performance.now() - t0);
  }
  return out;
}, STEPS);

async function clicks(songs, artists) {
  const listing = { found: true, db: 'bench', root: '', otf: '', error: '', tracks: rows(songs, artists), server: '', offline: '', schema: 0, dead: 0 };
  const backend = new StandInBackEnd({
    settings: JSON.stringify({ v: 4 }),
    answers: { library: () => listing, plays: () => [], pl_list: () => [], own_state: () => ({ running: false, done: 0, total: 0, last: '' }) },
  });
  const view = await open_page(backend, { init: [FAKE_MEDIA_SCRIPT] });
  try {
    await view.page.locator('#lib .lb-row').first().waitFor({ timeout: 300000 });
    const runs = [];
    for (let i = 0; i < RUNS; i++) runs.push(await timed_steps(view.page));
    return STEPS.map((_, k) => runs.map((r) => r[k]).sort((a, b) => a - b)[Math.floor(RUNS / 2)]);
  } finally {
    await view.close();
  }
}

const artists = Number(process.env.VELMO_BENCH_ARTISTS ?? 50000);
const large = await clicks(artists * 2, artists);
const small = await clicks(300, 20);
await close_browser();
STEPS.forEach(([what], k) => {
  console.log(`library tree, ${what}, ${artists * 2} songs by ${artists} artists: median ${large[k].toFixed(1)} ms of ${RUNS} `
    + `(goal under ${GOAL_MS} ms); reference, 300 songs by 20 artists: ${small[k].toFixed(1)} ms`);
});
