// Prints the start-up, round-trip and playback tables from the rows the run
// script recorded: "section<TAB>variant<TAB>figure<TAB>value", one a line.
//
//   node report.mjs RESULTS STARTS PLAYS IDLE_S REST_S
import { readFileSync } from 'node:fs';

import { table } from './table.mjs';

const [file, starts, plays, idle_s = '0', rest_s = '0'] = process.argv.slice(2);
const rows = readFileSync(file, 'utf8').split('\n').filter(Boolean).map((line) => line.split('\t'));

const values = (section, variant, figure) =>
  rows.filter((r) => r[0] === section && r[1] === variant && r[2] === figure).map((r) => Number(r[3]))
    .filter(Number.isFinite).sort((a, b) => a - b);
const median = (v) => (v.length % 2 ? v[(v.length - 1) / 2] : (v[v.length / 2 - 1] + v[v.length / 2]) / 2);

const ms = (x) => (x >= 100 ? x.toFixed(0) : x.toFixed(1));
const mib = (kib) => (kib / 1024).toFixed(1);
const min_median = (v, f) => (v.length ? `${f(v[0])} / ${f(median(v))}` : '-');
const ratio = (a, b) => (a.length && b.length && median(b) > 0 ? (median(a) / median(b)).toFixed(2) : '-');

if (Number(starts) > 0) {
  console.log(`\nStart-up: ${starts} starts each, min / median (ms; PSS in MiB)`);
  const startup = [
    ['start -> first window shown', 'shown', ms],
    ['start -> page started', 'page', ms],
    ['start -> main window handed over', 'handover', ms, '<= 1.6 / <= 1.3'],
    ['PSS of the process tree 5 s later', 'pss_kib', mib, '<= 2.0 / <= 2.0'],
  ];
  table(['', 'VELMO fresh', 'VELMO warm', 'bare view', 'fresh/bare', 'warm/bare', 'target'],
    startup.map(([label, key, f, target = '']) => {
      const [fresh, warm, bare] = ['fresh', 'warm', 'bare'].map((v) => values('startup', v, key));
      return [label, min_median(fresh, f), min_median(warm, f), min_median(bare, f), ratio(fresh, bare),
        ratio(warm, bare), target];
    }));
  console.log('The first window is the splash (the bare view: its only window); the bare view\'s page is about:blank\n' +
    'loaded, and its hand-over the later of that and its window shown.\n');
}

const phases = [...new Set(rows.filter((r) => r[0] === 'phase').map((r) => r[2]))];
if (phases.length) {
  console.log('Page phases, min / median (ms)');
  table(['', 'VELMO fresh', 'VELMO warm'], phases.map((name) =>
    [name, min_median(values('phase', 'fresh', name), ms), min_median(values('phase', 'warm', name), ms)]));
}

function idle_table() {
  if (Number(idle_s) === 0) return;
  console.log(`Idle: CPU-seconds per minute of the process tree, over ${idle_s} s soon after the start` +
    (Number(rest_s) > 0 ? ` and over the ${rest_s} s after that (at rest)` : '') + ', beside the bare view');
  const columns = [['cpu_s_per_min', '']];
  if (Number(rest_s) > 0) columns.push(['rest_cpu_s_per_min', ', at rest']);
  const one = (state, figure) => values('idle', state, figure).map((v) => v.toFixed(2)).join(' / ') || '-';
  const beside = (state, reference, figure) => ratio(values('idle', state, figure), values('idle', reference, figure));
  const states = [
    ['stopped, visuals window closed', 'stopped', '<= 0.3', false],
    ['paused, visuals window open', 'paused', '<= 0.6', true],
    ['stopped, first-start layout', 'stopped_defaults', '', false],
    ['paused, first-start layout', 'paused_defaults', '', true],
    ['bare view, about:blank', 'bare', ''],
    ['bare view, one text blinking once a second', 'blink', ''],
  ];
  table(['', ...columns.flatMap(([, label]) => [`CPU-s per minute${label}`, '/bare view', '/bare blink']), 'target'],
    states.map(([label, state, target, blinks]) => [label, ...columns.flatMap(([figure]) => [one(state, figure),
      blinks != null ? beside(state, 'bare', figure) : '', blinks ? beside(state, 'blink', figure) : '']), target]));
  console.log("The paused player's time blinks once a second, as the bare blink page's text does.\n");
}

if (Number(plays) === 0) {
  idle_table();
  process.exit(0);
}

console.log('Command round trip, main page -> back end -> main page (ms)');
const trips = [
  ['splash_text, 2000 calls', 'splash_text', 'median <= 0.5'],
  ['splash_set with 100 KB text, 200 calls', 'splash_set_100k', ''],
];
table(['', 'median', '99th pct', 'target'], trips.map(([label, key, target]) => {
  const [m, p] = ['median', 'p99'].map((f) => values('round_trip', key, f));
  return [label, m.length ? m[0].toFixed(3) : '-', p.length ? p[0].toFixed(3) : '-', target];
}));

console.log(`Playback: min / median (ms) over ${plays} runs with the visuals window closed and with the first-start defaults, one run each otherwise`);
const playback = [
  ['play -> playing (20 s song)', 'play_to_playing', ms, '<= 100'],
  ['next -> playing (60-minute song)', 'next_to_playing', ms, ''],
  ['seek to 90 % -> playing again, first', 'seek_first_0.9', ms, '<= 100'],
  ['seek to 90 % -> playing again, later', 'seek_again_0.9', ms, ''],
  ['seek to 50 % -> playing again, later', 'seek_again_0.5', ms, ''],
  ['variable bit rate, no seek table: seek to 90 %, first', 'seek_vbr_first_0.9', ms, '<= 100'],
  ['variable bit rate, no seek table: seek to 50 %, later', 'seek_vbr_again_0.5', ms, ''],
];
const cpu = (v) => v.toFixed(2);
// The runs: the visuals window closed (backdrop off), the first-start
// defaults (visuals window open, the default backdrop), open on the presets
// with a fresh and a warm shader cache, open on Code Rain, full-screen Code
// Rain, and closed with the Aurora backdrop.
const runs = [
  ['closed', 'closed'], ['defaults', 'first-start defaults'], ['open', 'open, fresh shaders'],
  ['open_warm', 'open, warm shaders'], ['rain', 'open, Code Rain'], ['full_rain', 'full-screen rain'],
  ['aurora', 'Aurora backdrop'],
].filter(([key]) => values('cpu', key, 'cpu_s_per_10s').length);
// Each run's CPU beside the bare view's two reference pages, played the same
// way in the same run: one <audio>, and one <audio> with a 60 fps analyser.
const references = [['ref_audio', '/audio page'], ['ref_analyser', '/analyser page']];
const run_cpu = (run) => values('cpu', run, 'cpu_s_per_10s');
table(['', ...runs.map(([, label]) => label), 'target'], [
  ...playback.map(([label, key, f, target]) =>
    [label, ...runs.map(([run]) => min_median(values('playback', run, key), f)), target]),
  ['CPU-seconds per 10 s of playback', ...runs.map(([run]) => min_median(run_cpu(run), cpu)), ''],
  ...references.map(([ref, label]) => [`  ${label} (medians)`, ...runs.map(([run]) => ratio(run_cpu(run), run_cpu(ref))),
    ref === 'ref_analyser' ? 'closed <= 0.5, defaults <= 1.5' : '']),
  ['PSS of the process tree in playback (MiB)', ...runs.map(([run]) => min_median(values('cpu', run, 'pss_kib'), mib)), ''],
]);

console.log(`Reference pages in the bare view playing the 60-minute song, min / median over ${plays} runs`);
table(['', 'CPU-s per 10 s', 'PSS (MiB)'], [
  ['one <audio>', min_median(run_cpu('ref_audio'), cpu), min_median(values('cpu', 'ref_audio', 'pss_kib'), mib)],
  ['<audio> + 60 fps analyser canvas', min_median(run_cpu('ref_analyser'), cpu),
    min_median(values('cpu', 'ref_analyser', 'pss_kib'), mib)],
]);

idle_table();
