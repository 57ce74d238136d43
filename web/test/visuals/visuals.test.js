import assert from 'node:assert/strict';
import { describe, it } from 'node:test';

import { make_full_visuals, make_screensaver } from '../../src/visuals/visuals.js';
import { load_preset_packs } from '../../src/visuals/preset-packs.js';
import { make_play_hold } from '../../src/visuals/play-hold.js';

const clock = (t = 0) => ({ now: () => t, set: (v) => { t = v; } });

// A player store with the visuals window and the visualizer's display.
function fake_player({ open = false, desktop = false } = {}) {
  let state = { windows: { genWindows: { milkdrop: { open } } }, milkdrop: { display: desktop ? 'DESKTOP' : 'WINDOW' } };
  const actions = [];
  return {
    actions,
    getState: () => state,
    dispatch(a) {
      actions.push(a);
      if (a.type === 'TOGGLE_WINDOW') state = { ...state, windows: { genWindows: { milkdrop: { open: !state.windows.genWindows.milkdrop.open } } } };
      if (a.type === 'SET_MILKDROP_DESKTOP') state = { ...state, milkdrop: { display: a.enabled ? 'DESKTOP' : 'WINDOW' } };
    },
  };
}

function full_visuals({ fullscreen = false, vis_mode = 'milkdrop', player = fake_player(), time = clock() } = {}) {
  const calls = [];
  const classes = new Set();
  const rain = { running: false, start() { this.running = true; }, stop() { this.running = false; } };
  const full = make_full_visuals({
    store: () => player,
    settings: () => ({ visMode: vis_mode }),
    rain,
    rain_host: { hidden: true },
    body: { classList: { add: (c) => classes.add(c), remove: (c) => classes.delete(c) } },
    place_well: () => calls.push('place_well'),
    is_fullscreen: async () => fullscreen,
    set_fullscreen: async (on) => calls.push(`set_fullscreen ${on}`),
    now: time.now,
  });
  return { full, calls, classes, rain, player, time };
}

function input(type, extra = {}) {
  const e = { type, screenX: 0, screenY: 0, cancelled: false, stopped: false, ...extra };
  e.preventDefault = () => { e.cancelled = true; };
  e.stopPropagation = () => { e.stopped = true; };
  return e;
}

describe('full-screen visuals', () => {
  it('open the visuals window in desktop display and put everything back', async () => {
    const v = full_visuals();
    await v.full.start();
    assert.deepEqual(v.player.actions.map((a) => a.type), ['TOGGLE_WINDOW', 'SET_MILKDROP_DESKTOP']);
    assert.ok(v.classes.has('saver'));
    assert.deepEqual(v.calls, ['place_well', 'set_fullscreen true']);
    v.full.stop();
    assert.equal(v.player.getState().windows.genWindows.milkdrop.open, false);
    assert.equal(v.player.getState().milkdrop.display, 'WINDOW');
    assert.ok(!v.classes.has('saver'));
    assert.deepEqual(v.calls.slice(2), ['place_well', 'set_fullscreen false']);
  });

  it('leave a full screen the user had chosen, and the visuals window as it was under Code Rain', async () => {
    const v = full_visuals({ fullscreen: true, vis_mode: 'rain', player: fake_player({ open: true }) });
    await v.full.start();
    assert.ok(v.rain.running);
    assert.deepEqual(v.player.actions, []);
    v.full.stop();
    assert.ok(!v.rain.running);
    assert.deepEqual(v.player.actions, []);
    assert.ok(!v.calls.some((c) => c.startsWith('set_fullscreen')), v.calls.join());
  });

  it('end on input only after the first moments, and not on a jitter', async () => {
    const v = full_visuals();
    await v.full.start();
    v.time.set(1000);
    const early_key = input('keydown');
    v.full.exit_on_input(early_key);
    assert.ok(v.full.running && !early_key.cancelled);
    v.time.set(1250);
    for (const [x, y] of [[100, 100], [105, 106], [94, 100]]) v.full.exit_on_input(input('mousemove', { screenX: x, screenY: y }));
    assert.ok(v.full.running, 'moves under 12 px from the first one are jitter');
    v.time.set(1300);
    const key = input('keydown');
    v.full.exit_on_input(key);
    assert.ok(!v.full.running && key.cancelled && key.stopped);
  });

  it('end on a larger move, a press or a wheel turn', async () => {
    for (const events of [
      [input('mousemove', { screenX: 10, screenY: 10 }), input('mousemove', { screenX: 16, screenY: 16 })],
      [input('mousedown')],
      [input('wheel')],
    ]) {
      const v = full_visuals();
      await v.full.start();
      v.time.set(1500);
      for (const e of events) v.full.exit_on_input(e);
      assert.ok(!v.full.running, events.map((e) => e.type).join());
    }
  });
});

describe('the screensaver and keep-awake', () => {
  // One tick of a saver at `saver_min`, playing or not, with `idle` seconds
  // answered; answers what the tick asked for.
  async function tick({ saver_min = 10, playing = true, idle = 600, running = null, time = clock(10000) }) {
    const calls = [];
    let asks = 0;
    const full = {
      state: running,
      start: () => calls.push('start'),
      stop: () => calls.push('stop'),
    };
    const saver = make_screensaver({
      playing: () => playing,
      settings: () => ({ saverMin: saver_min }),
      keep_awake: async (on) => calls.push(`keep_awake ${on}`),
      idle_seconds: async () => {
        asks++;
        if (idle instanceof Error) throw idle;
        return idle;
      },
      full,
      now: time.now,
    });
    await saver.saver_tick();
    return { calls, saver, full, asks };
  }

  it('starts the visuals after the idle minutes while music plays', async () => {
    for (const [name, opts, expected] of [
      ['off', { saver_min: 0 }, ['keep_awake true']],
      ['idle long enough', {}, ['keep_awake true', 'start']],
      ['a second short', { idle: 599 }, ['keep_awake true']],
      ['paused', { playing: false }, []],
      ['idle unknown', { idle: new Error('no idle source') }, ['keep_awake true']],
      ['before the player', { playing: null }, []],
    ]) assert.deepEqual((await tick(opts)).calls, expected, name);
  });

  it('ends the visuals when the user comes back, not in their first 2.5 s', async () => {
    const at = (t0, idle_ref) => ({ t0, idleRef: idle_ref });
    for (const [name, running, idle, expected, ref] of [
      ['too early', at(8000, -1), 0, [], -1],
      ['first reading', at(0, -1), 700, [], 700],
      ['idle grows', at(0, 700), 705, [], 705],
      ['within a second', at(0, 700), 699.5, [], 700],
      ['back', at(0, 700), 2, ['stop'], 700],
    ]) {
      const { calls } = await tick({ running, idle });
      assert.deepEqual(calls.filter((c) => !c.startsWith('keep_awake')), expected, name);
      assert.equal(running.idleRef, ref, name);
    }
  });

  it('asks the idle time only when its answer can start or end the visuals', async () => {
    const running = { t0: 0, idleRef: -1 };
    for (const [name, opts, asks] of [
      ['playing with a saver time', {}, 1],
      ['playing, saver off', { saver_min: 0 }, 0],
      ['paused', { playing: false }, 0],
      ['paused, visuals running', { playing: false, running }, 1],
      ['saver off, visuals running', { saver_min: 0, running }, 1],
    ]) assert.equal((await tick(opts)).asks, asks, name);
  });

  it('asks for keep-awake only when playing changes', async () => {
    const { saver, calls } = await tick({ saver_min: 0 });
    saver.follow_playing(true);
    await saver.saver_tick();
    saver.follow_playing(false);
    saver.follow_playing(false);
    saver.follow_playing(true);
    assert.deepEqual(calls, ['keep_awake true', 'keep_awake false', 'keep_awake true']);
  });
});

describe('preset packs', () => {
  const pack = (prefix, n) => ({ default: Object.fromEntries(Array.from({ length: n }, (_, i) => [`${prefix} ${i}`, { i }])) });

  it('loads the packs in use in order, a minified copy only for a plain one that failed, skipping names seen before', async () => {
    const asked = [];
    const warned = [];
    const packs = {
      base: pack('base', 10),
      'base.min': pack('base', 10),
      extra: { default: 'not a map' },
      'extra.min': { default: { ...pack('base', 2).default, ...pack('extra', 8).default } },
      'md1.min': pack('md1', 6),
    };
    const list = await load_preset_packs({
      importer: async (name) => {
        asked.push(name);
        if (!packs[name]) throw new Error('chunk missing');
        return packs[name];
      },
      warn: (...args) => warned.push(args),
    });
    assert.deepEqual(asked, ['base', 'extra', 'extra.min', 'md1', 'md1.min']);
    assert.equal(list.length, 24);
    assert.deepEqual(list.slice(9, 11).map((p) => p.name), ['base 9', 'extra 0']);
    assert.deepEqual(list[0], { name: 'base 0', butterchurnPresetObject: { i: 0 } });
    assert.equal(warned.length, 1);
    assert.deepEqual(warned[0].slice(0, 2), ['preset pack failed', 'butterchurn-presets/dist/md1.js']);
  });

  it('leaves the player its own presets with 20 or fewer', async () => {
    const only = (n) => async (name) => (name === 'base' ? pack('p', n) : {});
    assert.equal(await load_preset_packs({ importer: only(20) }), null);
    assert.equal((await load_preset_packs({ importer: only(21) })).length, 21);
  });
});

describe('visualizer frames around a play request', () => {
  it('are left out from a play, next or previous request until playing, at most a second', () => {
    const time = clock(0);
    const hold = make_play_hold({ now: time.now });
    assert.equal(hold.holds(), false);
    hold.saw('PLAY_TRACK');
    time.set(500);
    assert.equal(hold.holds(), true);
    hold.saw('IS_PLAYING');
    assert.equal(hold.holds(), false);
    hold.saw('PLAY');
    time.set(1600);
    assert.equal(hold.holds(), false, 'a song that never plays holds at most a second');
    hold.saw('SET_VOLUME');
    assert.equal(hold.holds(), false);
  });

  it('ends at a pause or stop, and tells when a rest runs out by itself', () => {
    const time = clock();
    const timers = [];
    let ended = 0;
    const hold = make_play_hold({ now: time.now, later: (f) => timers.push(f), on_end: () => ended++ });
    for (const end of ['PAUSE', 'STOP']) {
      hold.saw('PLAY');
      hold.saw(end);
      assert.equal(hold.holds(), false, end);
    }
    hold.saw('PLAY');
    time.set(1000);
    timers.forEach((f) => f());
    assert.equal(ended, 1, 'only the rest still on is told, once');
    assert.equal(hold.holds(), false);
  });
});
