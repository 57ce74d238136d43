// The similarity model's speed over 50,000 invented songs: building the
// candidate pool, one Like this with 20 seeds, and Endless mode's worst
// case, where nothing fits a playlist of 8 library songs and all ten tries
// score the whole pool. Prints figures; never fails on them.

import { performance } from 'node:perf_hooks';

// The ratings store reads local storage at its first use.
const items = new Map();
globalThis.localStorage = { getItem: (k) => items.get(k) ?? null, setItem: (k, v) => items.set(k, String(v)) };
const { keep_going_add, like_this } = await import('../../web/src/library/library-picks.js');
const { sim_track } = await import('../../web/src/library/similarity.js');

const GENRES = ['Deep House', 'Techno', 'Punk Rock', 'Jazz', 'Soul', 'Metal', 'Pop', '', 'Reggae', 'Rock', 'Hip Hop', 'Folk'];
const KEYS = ['8A', 'Am', '5B', 'F#m', '', 'Ebmaj', '12A'];
const SONGS = 50000;
const RUNS = 7;

const invented = Array.from({ length: SONGS }, (_, i) => ({
  p: `/music/Artist ${i % 3000}/Album ${i % 700}/${i} Song.flac`, t: `Song ${i} (Remix)`, a: `Artist ${i % 3000} feat. Guest`,
  al: `Album ${i % 700}`, g: GENRES[i % GENRES.length], b: i % 5 ? 80 + (i % 90) : 0, k: KEYS[i % KEYS.length],
  y: i % 4 ? 1960 + (i % 60) : 0, d: 200, ad: 0,
}));
// Eight Christmas songs: against them every other song scores -100.
const christmas = Array.from({ length: 8 }, (_, i) => ({
  p: `/music/Xmas/${i}.flac`, t: `Carol ${i}`, a: `Choir ${i}`, g: 'Christmas', b: 120, k: '8A', y: 1985, d: 200, ad: 0,
}));
const tracks = [...invented, ...christmas];

function fake_lib(playlist) {
  const pool = tracks.map(sim_track);
  return {
    listing: { tracks }, plays: new Map(), rnd_n: 20, view: tracks,
    sim_pool: () => pool,
    host: { playlist_paths: () => playlist, rnd_hours: () => 12, enqueue: () => {}, status: () => {} },
  };
}

const median = (xs) => xs.slice().sort((a, b) => a - b)[Math.floor(xs.length / 2)];
function timed(fn) {
  const ms = [];
  for (let run = 0; run < RUNS; run++) {
    const t0 = performance.now();
    fn();
    ms.push(performance.now() - t0);
  }
  return median(ms).toFixed(1);
}

const playlist = christmas.map((s) => s.p);
console.log(`similarity over ${SONGS} songs (median of ${RUNS}):`);
console.log(`  candidate pool built: ${timed(() => tracks.map(sim_track))} ms`);
const lib = fake_lib([]);
console.log(`  Like this, 20 seeds, 50 picks: ${timed(() => like_this(lib, invented.slice(0, 20), 50))} ms`);
const endless = fake_lib(playlist);
let added = -1;
const worst = timed(() => { added = keep_going_add(endless, playlist); });
console.log(`  Endless worst case, nothing fits 8 songs (ten tries): ${worst} ms (added ${added})`);
