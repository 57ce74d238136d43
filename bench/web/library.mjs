// The library browser's speed: a 100,000-song `library` answer to the first
// drawn list in Chromium (beside the bare parse of the same answer in the
// same page), and the search over 50,000 songs (beside a plain substring
// filter over the same texts). Prints figures; never fails on them.

import { performance } from 'node:perf_hooks';

import { FAKE_MEDIA_SCRIPT } from '../../web/test/e2e/fake-media.js';
import { StandInBackEnd, close_browser, open_page } from '../../web/test/e2e/harness.js';
import { row_search_text, search_rows } from '../../web/src/library/smart-views.js';

const GENRES = ['Deep House', 'Techno', 'Punk Rock', 'Jazz', 'Soul', 'Metal', 'Pop', '', 'Reggae', 'Ambient'];

function rows(n) {
  return Array.from({ length: n }, (_, i) => ({
    p: `/music/Artist ${i % 3000}/Album ${i % 700}/${String(i).padStart(6, '0')} Song ${i}.mp3`,
    t: `Song ${i} of the night`, a: `Artist ${i % 3000}`, al: `Album ${i % 700}`, g: GENRES[i % GENRES.length],
    b: i % 7 ? 90 + (i % 60) : null, k: '8A', d: 180 + (i % 120), ad: 1700000000 + i, h: i % 50 === 0, f: '', y: i % 9 ? 1970 + (i % 50) : 0,
  }));
}

const median = (xs) => xs.slice().sort((a, b) => a - b)[Math.floor(xs.length / 2)];

// Marks, in the page, when the `library` answer arrives and when the list
// first shows a row; also parses the same answer text bare, as the floor.
const MARKS = `(() => {
  const ask = window.__vel_stand_in;
  window.__vel_stand_in = async (cmd, args) => {
    const reply = await ask(cmd, args);
    if (cmd === 'library') {
      const t0 = performance.now();
      JSON.parse(reply);
      const parse_ms = performance.now() - t0;
      window.__lib_bench = { answered: performance.now(), bytes: reply.length, parse_ms };
      const seen = () => {
        if (!document.querySelector('#lib .lb-row')) return requestAnimationFrame(seen);
        window.__lib_bench.drawn = performance.now();
      };
      seen();
    }
    return reply;
  };
})();`;

async function first_list(n, runs) {
  const listing = { found: true, db: 'bench', root: '', otf: '', error: '', tracks: rows(n), server: '', offline: '', schema: 0, dead: 0 };
  const drawn = [];
  const parsed = [];
  let bytes = 0;
  for (let run = 0; run < runs; run++) {
    const backend = new StandInBackEnd({
      settings: JSON.stringify({ v: 4, libSource: 'dv' }),
      answers: { library: () => listing, plays: () => [], pl_list: () => [] },
    });
    const view = await open_page(backend, { init: [FAKE_MEDIA_SCRIPT, MARKS] });
    try {
      const figures = await (await view.page.waitForFunction(() => window.__lib_bench?.drawn && window.__lib_bench, null, { timeout: 120000 })).jsonValue();
      drawn.push(figures.drawn - figures.answered);
      parsed.push(figures.parse_ms);
      bytes = figures.bytes;
    } finally {
      await view.close();
    }
  }
  await close_browser();
  console.log(`library answer of ${n} songs (${(bytes / 1e6).toFixed(1)} MB) to the first drawn list: `
    + `median ${median(drawn).toFixed(0)} ms of ${runs}; floor, the bare parse of that answer: ${median(parsed).toFixed(0)} ms`);
}

function search(n) {
  const list = rows(n);
  const texts = new Map(list.map((r) => [r, row_search_text(r)]));
  const text_of = (r) => texts.get(r);
  const cases = [['exact, many', 'song night'], ['exact, few', 'artist 2999 album 12'], ['tolerant pass', 'artsit 1234 nihgt']];
  for (const [name, query] of cases) {
    const times = [];
    let found = 0;
    for (let i = 0; i < 7; i++) {
      const t0 = performance.now();
      found = search_rows(list, query, text_of).length;
      times.push(performance.now() - t0);
    }
    const words = query.split(' ');
    const floor = [];
    for (let i = 0; i < 7; i++) {
      const t0 = performance.now();
      list.filter((r) => words.every((w) => text_of(r).includes(w)));
      floor.push(performance.now() - t0);
    }
    console.log(`search "${query}" (${name}) over ${n} songs: median ${median(times).toFixed(1)} ms, ${found} found; `
      + `reference, a plain substring filter: ${median(floor).toFixed(1)} ms`);
  }
}

search(50000);
await first_list(100000, 3);
