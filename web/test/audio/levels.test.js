import assert from 'node:assert/strict';
import { describe, it } from 'node:test';

import { make_level_store } from '../../src/audio/levels.js';
import { decoded, level_rig } from '../fakes/level-songs.js';
import { FakeClock, memory_storage } from '../fakes/web-audio.js';

const near = (actual, expected, tol, what) =>
  assert.ok(Math.abs(actual - expected) <= tol, `${what}: ${actual} is not within ${tol} of ${expected}`);

describe('level store', () => {
  // rms and peak of a signal with one loud sample among quiet ones.
  const with_peak = (rms, peak, n = 1000) => {
    const rest = Math.sqrt((rms * rms * n - peak * peak) / (n - 1));
    return [peak, ...Array(n - 1).fill(rest)];
  };

  for (const [what, samples, gain] of [
    ['rms 0.06 and peak 0.5 is limited by the peak', with_peak(0.06, 0.5), 1.98],
    ['silence stays at 1', Array(100).fill(0), 1],
    ['a very quiet song is limited to 5', Array(100).fill(0.01), 5],
    ['a quiet song with a loud peak stays below clipping', with_peak(0.01, 0.5, 10000), 1.98],
    ['a loud song is turned down to 0.2 at most', Array(100).fill(0.9), 0.2],
  ]) {
    it(what, async () => {
      const { env } = level_rig({ 'song%20A': decoded(samples) });
      const clock = new FakeClock();
      const store = make_level_store({ storage: memory_storage(), ...clock.timers_env(), ...env });
      near(await store.analyse('song%20A'), gain, 1e-6, 'gain');
    });
  }

  it('caches by decoded lower-case address, shares a running analysis and saves 2 s after the last gain', async () => {
    const clock = new FakeClock();
    const storage = memory_storage();
    const { env, fetched } = level_rig({ 'A%20b': decoded(Array(10).fill(0.06)), c: decoded(Array(10).fill(0.24)) });
    const store = make_level_store({ storage, ...clock.timers_env(), ...env });
    const [g1, g2] = await Promise.all([store.analyse('A%20b'), store.analyse('A%20b')]);
    assert.equal(g1, g2);
    assert.deepEqual(fetched, ['A%20b']);
    assert.equal(store.cached('a b'), g1);
    await store.analyse('c');
    clock.advance(1999);
    assert.equal(storage.getItem('vel.levels'), null);
    clock.advance(1);
    const saved = JSON.parse(storage.getItem('vel.levels'));
    assert.deepEqual(Object.keys(saved), ['a b', 'c']);
    near(saved.c, 0.5, 1e-6, 'saved gain');

    const reloaded = make_level_store({ storage, ...clock.timers_env(), ...env });
    assert.equal(reloaded.cached('A%20B'), g1);
  });

  it('a song keeps its gain across runs, whose media addresses differ', async () => {
    const clock = new FakeClock();
    const storage = memory_storage();
    const path_of_url = (url) => decodeURIComponent(url.split('/asset/')[1] ?? '') || null;
    const { env, fetched } = level_rig({ 'http://127.0.0.1:1/run1/asset/%2FMusic%2FSong.wav': decoded(Array(10).fill(0.24)) });
    const first = make_level_store({ storage, path_of_url, ...clock.timers_env(), ...env });
    await first.analyse('http://127.0.0.1:1/run1/asset/%2FMusic%2FSong.wav');
    clock.advance(2000);
    assert.deepEqual(Object.keys(JSON.parse(storage.getItem('vel.levels'))), ['/music/song.wav']);
    const next_run = make_level_store({ storage, path_of_url, ...clock.timers_env(), ...env });
    near(await next_run.analyse('http://127.0.0.1:2/run2/asset/%2FMusic%2FSong.wav'), 0.5, 1e-6, 'cached gain');
    assert.equal(fetched.length, 1);
  });

  it('failed, too long and too large songs play at 1 and are not cached', async () => {
    const clock = new FakeClock();
    const big = { ok: true, headers: { get: () => String(301 * 1024 * 1024) }, arrayBuffer: async () => assert.fail('read') };
    const cases = {
      missing: level_rig({}, { probe_duration: async () => 60 }).env,
      long_by_header: level_rig({ x: decoded([0.5]) }, { probe_duration: async () => 31 * 60 }).env,
      long_after_decode: level_rig({ x: decoded([0.5], 31 * 60) }, { probe_duration: async () => 29 * 60 }).env,
      large: { ...level_rig({}, { probe_duration: async () => 60 }).env, fetch: async () => big },
    };
    // A long variable-rate mp3 without a seek table has no duration at first,
    // or 0: it is not even read.
    const unknown = Object.fromEntries([NaN, 0, Infinity].map((d) => [d, level_rig({ x: decoded([0.5]) }, { probe_duration: async () => d })]));
    for (const [d, rig] of Object.entries(unknown)) cases[`duration ${d}`] = rig.env;
    for (const [what, env] of Object.entries(cases)) {
      const store = make_level_store({ storage: memory_storage(), ...clock.timers_env(), ...env });
      assert.equal(await store.analyse('x'), 1, what);
      assert.equal(store.cached('x'), undefined, what);
    }
    for (const [d, rig] of Object.entries(unknown)) assert.deepEqual(rig.fetched, [], `duration ${d}`);

    // A song found too long after decoding is not decoded again; a failed
    // read, or a duration not learnt, is tried again.
    const long = level_rig({ x: decoded([0.5], 31 * 60) }, { probe_duration: async () => 29 * 60 });
    const failing = level_rig({}, { probe_duration: async () => 60 });
    let probes = 0;
    const unknown_then_known = level_rig({ x: decoded([0.5]) }, { probe_duration: async () => (probes++ ? 60 : NaN) });
    for (const rig of [long, failing, unknown_then_known]) {
      const store = make_level_store({ storage: memory_storage(), ...clock.timers_env(), ...rig.env });
      await store.analyse('x');
      await store.analyse('x');
    }
    assert.deepEqual(long.fetched, ['x']);
    assert.deepEqual(failing.fetched, ['x', 'x']);
    assert.deepEqual(unknown_then_known.fetched, ['x'], 'read once its duration is known');
  });

  it('a store that does not parse starts empty; only numbers are taken', () => {
    const clock = new FakeClock();
    for (const text of ['{nope', '[1,2]', '{"a":"x","b":2}']) {
      const store = make_level_store({ storage: memory_storage({ 'vel.levels': text }), ...clock.timers_env() });
      assert.equal(store.cached('a'), undefined);
    }
    const store = make_level_store({ storage: memory_storage({ 'vel.levels': '{"b":2}' }), ...clock.timers_env() });
    assert.equal(store.cached('b'), 2);
  });
});
