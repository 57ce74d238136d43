// Prints where the time goes from one `frames` run: CPU per process and per
// thread, then each loop of the pages with its calls per second and
// milliseconds per call.
//
//   node frames-report.mjs RESULTS PAGES MAPS
//
// RESULTS holds the run's rows ("layout<TAB>what<TAB>fields..."), PAGES the
// built front end the program carries, MAPS the same front end built again
// with source maps. The bundles' names differ between the two (their hashes
// cover the maps) but nothing else does, so a bundle is paired with its map by
// its text with the hashes taken out, and a place in it named by its source.
import { readFileSync, readdirSync } from 'node:fs';
import { join } from 'node:path';

import { table } from './table.mjs';

const [results, pages, maps] = process.argv.slice(2);
const rows = readFileSync(results, 'utf8').split('\n').filter(Boolean).map((l) => l.split('\t'));

// The loops a reader looks for, by the source file that asks for their frames.
const LOOPS = [
  [/visuals\/backdrop\.js$/, 'backdrop'],
  [/visuals\/code-rain\.js$/, 'Code Rain'],
  [/visuals\/visuals\.js$/, 'visuals'],
  [/player\/clear-text\.js$/, 'clear text'],
  [/mini\/mini-strip\.js$/, 'mini strip'],
  [/lyrics\/lyrics\.js$/, 'lyrics'],
  [/cover\/cover-well\.js$/, 'cover well'],
  [/back-end\/button-feedback\.js$/, 'button feedback'],
  [/skins\/hd-engine\.js$/, 'HD engine'],
  [/audio\/levels\.js$/, 'levels'],
];
// The player library's own loops have no map; their callbacks say what they are.
const LIBRARY_LOOPS = [
  [/paintFrame/, 'main-window analyser and oscilloscope'],
  [/\.render\(\)/, 'visuals (presets)'],
];

const unhashed = (text) => text.replace(/-[A-Z0-9]{8}\.(js|css|png|wsz|woff2|svg)/g, '-H.$1');

// Built file name -> its map, paired through the unhashed text.
function pair_maps() {
  const by_text = new Map();
  for (const f of readdirSync(join(maps, 'assets')).filter((f) => f.endsWith('.js'))) {
    by_text.set(unhashed(readFileSync(join(maps, 'assets', f), 'utf8')), join(maps, 'assets', `${f}.map`));
  }
  const paired = new Map();
  for (const f of readdirSync(join(pages, 'assets')).filter((f) => f.endsWith('.js'))) {
    const map = by_text.get(unhashed(readFileSync(join(pages, 'assets', f), 'utf8')));
    if (map) paired.set(f, map);
  }
  return paired;
}

const B64 = new Map([...'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/'].map((c, i) => [c, i]));
function vlq(segment) {
  const out = [];
  let value = 0;
  let shift = 0;
  for (const c of segment) {
    const digit = B64.get(c);
    value += (digit & 31) << shift;
    if (digit & 32) {
      shift += 5;
    } else {
      out.push(value & 1 ? -(value >>> 1) : value >>> 1);
      value = 0;
      shift = 0;
    }
  }
  return out;
}

// A map's segments per generated line: [column, source, line] (0-based).
const decoded = new Map();
function segments(map_file) {
  if (decoded.has(map_file)) return decoded.get(map_file);
  const map = JSON.parse(readFileSync(map_file, 'utf8'));
  let source = 0;
  let line = 0;
  const lines = map.mappings.split(';').map((text) => {
    let column = 0;
    return text.split(',').filter(Boolean).map((s) => {
      const v = vlq(s);
      column += v[0];
      if (v.length > 1) {
        source += v[1];
        line += v[2];
      }
      return v.length > 1 ? [column, source, line] : [column, -1, -1];
    });
  });
  const result = { sources: map.sources, lines };
  decoded.set(map_file, result);
  return result;
}

const paired = pair_maps();
// "/assets/file.js:line:column" -> "web/src/...js:line", or null.
function source_of(place) {
  const at = place.match(/^\/assets\/(.+):(\d+):(\d+)$/);
  if (!at || !paired.has(at[1])) return null;
  const { sources, lines } = segments(paired.get(at[1]));
  const line = lines[Number(at[2]) - 1] ?? [];
  const column = Number(at[3]) - 1;
  let best = null;
  for (const s of line) if (s[0] <= column) best = s;
  if (!best || best[1] < 0) return null;
  return `${sources[best[1]].replace(/^.*?\/web\//, 'web/')}:${best[2] + 1}`;
}

function loop_name(source, text) {
  if (source) {
    const file = source.replace(/:\d+$/, '');
    return LOOPS.find(([re]) => re.test(file))?.[1] ?? file.replace(/^web\/src\//, '');
  }
  return LIBRARY_LOOPS.find(([re]) => re.test(text))?.[1] ?? 'player library';
}

// Each process, busiest first, then its threads by name (the program's all,
// another process's eight busiest): percent of one core over the span.
function cpu_lines(before, after, span) {
  const hz = Number(process.env.HZ ?? 100);
  // A thread's stat line: "tid (name) state ..." with user and system time
  // the 12th and 13th fields after the name.
  const thread_of = ([pid, name, ...stat]) => {
    const line = stat.join('\t');
    const fields = line.slice(line.lastIndexOf(')') + 2).split(' ');
    return { pid, name, tid: line.split(' ')[0], thread: line.slice(line.indexOf('(') + 1, line.lastIndexOf(')')),
      ticks: Number(fields[11]) + Number(fields[12]) };
  };
  const was = new Map(before.map(thread_of).map(({ pid, tid, ticks }) => [`${pid}/${tid}`, ticks]));
  const procs = new Map();
  for (const { pid, tid, name, thread, ticks } of after.map(thread_of)) {
    const pct = ((ticks - (was.get(`${pid}/${tid}`) ?? 0)) * 100) / hz / span;
    const p = procs.get(pid) ?? { name, pct: 0, threads: new Map() };
    p.pct += pct;
    p.threads.set(thread, (p.threads.get(thread) ?? 0) + pct);
    procs.set(pid, p);
  }
  const lines = [];
  for (const [pid, p] of [...procs].sort((a, b) => b[1].pct - a[1].pct)) {
    lines.push([`${p.name} [${pid}]`, p.pct.toFixed(1)]);
    const threads = [...p.threads].sort((a, b) => b[1] - a[1]).filter(([, pct]) => pct > 0);
    for (const [thread, pct] of p.name === 'velmo' ? threads : threads.slice(0, 8)) lines.push([`  ${thread}`, pct.toFixed(1)]);
  }
  return lines;
}

const layouts = [...new Set(rows.map((r) => r[0]))];
for (const layout of layouts) {
  const mine = rows.filter((r) => r[0] === layout);
  const field = (what) => mine.filter((r) => r[1] === what).map((r) => r.slice(2));
  const [[seconds, load] = []] = field('span');
  console.log(`\n== ${layout}: ${Number(seconds).toFixed(1)} s, load ${load}`);

  console.log('CPU, % of one core');
  table(['process / thread', '% core'], cpu_lines(field('ticks_before'), field('ticks_after'), Number(seconds)));

  // The cycle's figures.
  const samples = field('process');
  if (samples.length) {
    console.log('Web processes and the whole program: CPU over 30 s and memory (PSS)');
    table(['at', 'process', 'pid', '% core', 'PSS MiB'],
      samples.map(([at, name, pid, pct, kib]) => [at, name, pid, pct, (Number(kib) / 1024).toFixed(1)]));
  }
  for (const [longest, over_5, clicks, missed, dead, dead_over_5] of field('stills')) {
    console.log(`Longest still picture while playing: ${longest} s; stills over 5 s: ${over_5}; ` +
      `"Next preset" clicks: ${clicks}${Number(missed) ? `, ${missed} with no such item` : ''}`);
    console.log(`Of those, with no presets' picture coming (a dead picture): longest ${dead} s; over 5 s: ${dead_over_5}`);
  }
  const after_clicks = field('click').map(([, s]) => Number(s));
  if (after_clicks.length) {
    console.log(`Longest still in the 10 s after each "Next preset" click: ${after_clicks.map((s) => s.toFixed(2)).join(', ')} s ` +
      `(at most ${Math.max(...after_clicks).toFixed(2)} s)`);
  }
  for (const [given_up, rain] of field('given_up')) {
    console.log(`Presets whose first frames ran over and were given up: ${given_up}; Code Rain stood in: ${rain} times\n`);
  }

  for (const [page, frames, span] of field('end')) {
    console.log(`Page ${page}, counted over ${Number(span).toFixed(1)} s: ` +
      `${(Number(frames) / Number(span)).toFixed(1)} animation frames with work per second`);
    const loops = new Map();
    for (const [p, kind, place, runs, ms, max, ...text] of field('loop')) {
      if (p !== page) continue;
      const source = source_of(place);
      const name = loop_name(source, text.join(' '));
      const key = `${name}\t${kind}\t${source ?? place}`;
      const l = loops.get(key) ?? { runs: 0, ms: 0, max: 0 };
      l.runs += Number(runs);
      l.ms += Number(ms);
      l.max = Math.max(l.max, Number(max));
      loops.set(key, l);
    }
    const lines = [...loops].sort((a, b) => b[1].ms - a[1].ms).map(([key, l]) => {
      const [name, kind, where] = key.split('\t');
      return [name, kind, (l.runs / Number(span)).toFixed(1), (l.ms / l.runs).toFixed(2), l.max.toFixed(1),
        ((l.ms / Number(span)) / 10).toFixed(1), where];
    });
    table(['loop', 'kind', 'per s', 'ms each', 'max ms', '% core', 'asked from'], lines);
  }
}
