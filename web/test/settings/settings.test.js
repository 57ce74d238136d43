import assert from 'node:assert/strict';
import { describe, it } from 'node:test';

import {
  apply_player_settings,
  collect_player_state,
  hold_restored_place,
  default_settings,
  load_ui_settings,
  make_settings_saver,
  restore_playlist,
  install_saver,
  on_setting,
  seek_after_restore,
  set_setting,
  set_ui_settings,
  settings_from_text,
  ui_settings,
} from '../../src/settings/settings.js';
import { FakeClock } from '../fakes/web-audio.js';

describe('loading and migration', () => {
  const defaults = default_settings();

  for (const [what, text, expect] of [
    ['no file', '', {}],
    ['text that does not parse', '{"v":4,', {}],
    ['JSON that is not an object', '[1,2]', {}],
    ['version 3 with size 2 and no clearText', '{"v":3,"size":2}', { v: 4, size: 0, clearText: true }],
    ['version 3 with clearText false keeps it', '{"v":3,"size":2,"clearText":false}', { v: 4, size: 0, clearText: false }],
    ['no version counts as version 1', '{"size":3,"clearText":false}', { v: 4, size: 0, clearText: false }],
    ['version 4 keeps its size', '{"v":4,"size":2,"clearText":false}', { size: 2, clearText: false }],
    ['smartViews that is not a list gets the defaults', '{"v":4,"smartViews":{"a":1}}', { smartViews: defaults.smartViews }],
    ['unknown keys stay', '{"v":4,"future":{"x":1},"xfade":0}', { future: { x: 1 }, xfade: 0 }],
  ]) {
    it(what, () => {
      assert.deepEqual(settings_from_text(text), { ...defaults, ...expect });
    });
  }

  it('a failing load gives the defaults', async () => {
    assert.deepEqual(await load_ui_settings(() => Promise.reject('load_settings is not available yet')), defaults);
  });

  it('defaults are fresh copies', () => {
    const a = default_settings();
    a.smartViews[0].name = 'changed';
    assert.equal(default_settings().smartViews[0].name, 'Party 120-128 BPM');
  });
});

describe('debounced save', () => {
  function saver_rig({ fail = false } = {}) {
    const clock = new FakeClock();
    const settings = { v: 4, n: 0 };
    const sent = [];
    const warnings = [];
    const notices = [];
    const rig = { clock, settings, sent, warnings, notices, fail };
    rig.saver = make_settings_saver({
      get_settings: () => settings,
      save: async (text) => {
        sent.push(text);
        if (rig.fail) throw rig.fail === true ? 'disk full' : rig.fail;
      },
      timers: clock.timers_env(),
      warn: (...a) => warnings.push(a),
      notify: (why) => notices.push(why),
    });
    return rig;
  }

  it('two changes 1 s apart give one save 2 s after the first, holding both', () => {
    const { clock, settings, sent, saver } = saver_rig();
    settings.n = 1;
    saver.save_settings_soon();
    clock.advance(1000);
    settings.n = 2;
    saver.save_settings_soon();
    clock.advance(999);
    assert.deepEqual(sent, []);
    clock.advance(1);
    assert.deepEqual(sent, ['{"v":4,"n":2}']);
    clock.advance(5000);
    assert.equal(sent.length, 1);
  });

  it('save now cancels the timer and skips unchanged text', async () => {
    const { clock, settings, sent, saver } = saver_rig();
    settings.n = 1;
    saver.save_settings_soon();
    await saver.save_settings_now();
    clock.advance(3000);
    await saver.save_settings_now();
    assert.deepEqual(sent, ['{"v":4,"n":1}']);
  });

  it('titles filling in rewrite the playlist once a minute, songs added or a final save at once', async () => {
    const { clock, settings, sent, saver } = saver_rig();
    const flush = () => new Promise((resolve) => setImmediate(resolve));
    const saved_list = () => JSON.parse(sent.at(-1)).playlist;
    const step = async (ms, change) => {
      change?.();
      saver.save_settings_soon();
      clock.advance(ms);
      await flush();
    };
    settings.playlist = [{ p: '/a.mp3' }, { p: '/b.mp3' }];
    await step(2000);
    assert.equal(sent.length, 1);
    await step(2000, () => { settings.playlist = [{ p: '/a.mp3', t: 'A' }, { p: '/b.mp3' }]; });
    await step(2000, () => { settings.n = 1; settings.playlist = [{ p: '/a.mp3', t: 'A' }, { p: '/b.mp3', t: 'B' }]; });
    assert.equal(sent.length, 2, 'a title alone saves nothing; another change saves without it');
    assert.deepEqual(saved_list(), [{ p: '/a.mp3' }, { p: '/b.mp3' }]);
    await step(60000);
    assert.deepEqual(saved_list(), [{ p: '/a.mp3', t: 'A' }, { p: '/b.mp3', t: 'B' }], 'a minute later');
    await step(2000, () => { settings.playlist = [{ p: '/c.mp3' }, { p: '/a.mp3', t: 'A' }, { p: '/b.mp3', t: 'B' }]; });
    assert.equal(saved_list().length, 3, 'a song added is saved at once');
    settings.playlist = [{ p: '/c.mp3', t: 'C' }, ...settings.playlist.slice(1)];
    await saver.save_settings_now();
    assert.equal(saved_list()[0].t, 'C', 'the save before leaving writes every title');
  });

  it('a failed save is tried again by the next save', async () => {
    const { settings, sent, warnings, saver } = saver_rig({ fail: true });
    settings.n = 1;
    await saver.save_settings_now();
    await saver.save_settings_now();
    assert.equal(sent.length, 2);
    assert.equal(warnings[0][0], 'save failed');
  });

  it('tells the user of a failure once, not on every retry of it', async () => {
    const too_large = 'The settings are larger than 32 MiB and were not saved - the previous settings are kept';
    const rig = saver_rig({ fail: too_large });
    const change_and_save = () => {
      rig.settings.n += 1;
      return rig.saver.save_settings_now();
    };
    await change_and_save();
    await change_and_save();
    assert.equal(rig.sent.length, 2);
    assert.deepEqual(rig.notices, [too_large]);

    rig.fail = 'disk full';
    await change_and_save();
    assert.deepEqual(rig.notices, [too_large, 'disk full']);

    // After a save that works, the same failure is news again.
    rig.fail = false;
    await change_and_save();
    rig.fail = 'disk full';
    await change_and_save();
    assert.deepEqual(rig.notices, [too_large, 'disk full', 'disk full']);
  });

  it('folds the player state in before writing', async () => {
    const clock = new FakeClock();
    const sent = [];
    const saver = make_settings_saver({
      get_settings: () => ({ v: 4 }),
      collect: (s) => { s.volume = 7; },
      save: async (t) => sent.push(t),
      timers: clock.timers_env(),
    });
    await saver.save_settings_now();
    assert.deepEqual(sent, ['{"v":4,"volume":7}']);
  });

  // The back end refuses a text it cannot read back as JSON, and a lone
  // surrogate's escape is one: a name typed or a tag read with half a
  // character must not stop every later save.
  it('saves half a character as U+FFFD, in the settings and in the playlist', async () => {
    const clock = new FakeClock();
    const sent = [];
    const saver = make_settings_saver({
      get_settings: () => ({ v: 4, smartViews: [{ name: 'Mix \ud83c' }] }),
      collect: (s) => collect_player_state(s, player_state({
        order: [1], current: 1, tracks: { 1: { url: 'm/one', title: 'a\udfb5b', artist: 'x'.repeat(400) + '\ud83c' } },
      }), path_of),
      save: async (t) => sent.push(t),
      timers: clock.timers_env(),
    });
    await saver.save_settings_now();
    assert.ok(!/\\u[dD][89a-fA-F]/.test(sent[0]), sent[0]);
    const saved = JSON.parse(sent[0]);
    assert.equal(saved.smartViews[0].name, 'Mix \ufffd');
    assert.equal(saved.playlist[0].t, 'a\ufffdb');
  });
});

// The player's store state, as much of it as the settings read.
function player_state({ order = [1, 2, 3], current = 2, status = 'PLAYING', elapsed = 42.7, tracks } = {}) {
  const all = tracks ?? {
    1: { url: 'm/one', title: 'One', artist: 'A', album: 'X', duration: 61.5 },
    2: { url: 'm/two', title: '', artist: '', duration: 0 },
    3: { url: 'blob:xyz', title: 'Dropped' },
  };
  return {
    media: { volume: 55, balance: -30, status, timeElapsed: elapsed, timeMode: 'REMAINING' },
    equalizer: { on: false, sliders: { preamp: 60, 60: 40, 16000: 70 } },
    windows: {
      genWindows: {
        main: { position: { x: 10.4, y: 20.6 }, open: true, shade: false, size: [0, 0] },
        equalizer: { position: { x: 0, y: 116 }, open: false, shade: true, size: [0, 0] },
        playlist: { position: { x: 0, y: 232 }, open: true, shade: false, size: [2, 4] },
        milkdrop: { position: { x: 275, y: 0 }, open: true, size: [7] },
      },
    },
    playlist: { trackOrder: order, currentTrack: current },
    tracks: all,
  };
}
const path_of = (url) => (url.startsWith('m/') ? `/music/${url.slice(2)}.mp3` : null);

describe('changing a setting', () => {
  it('stores the value, removes it for undefined, asks for a save and tells only that key\'s listeners', () => {
    set_ui_settings(default_settings());
    let saves = 0;
    install_saver({ save_settings_soon: () => saves++ });
    const heard = [];
    on_setting('xfade', (v) => heard.push(['xfade', v]));
    on_setting('topScale', (v) => heard.push(['topScale', v]));
    set_setting('xfade', 8);
    set_setting('topScale', 0.5);
    set_setting('topScale', undefined);
    set_setting('onTop', true);
    assert.equal(ui_settings.xfade, 8);
    assert.equal(ui_settings.onTop, true);
    assert.ok(!('topScale' in ui_settings));
    assert.equal(saves, 4);
    assert.deepEqual(heard, [['xfade', 8], ['topScale', 0.5], ['topScale', undefined]]);
    install_saver(null);
  });
});

describe('player state collection', () => {
  it('copies volume, balance, equalizer, layout, playlist and time mode', () => {
    const s = {};
    collect_player_state(s, player_state(), path_of);
    assert.deepEqual(s, {
      volume: 55,
      balance: -30,
      eq: { on: false, sliders: { preamp: 60, 60: 40, 16000: 70 } },
      layout: {
        main: { position: { top: 21, left: 10 }, closed: false, shadeMode: false },
        equalizer: { position: { top: 116, left: 0 }, closed: true, shadeMode: true },
        playlist: { position: { top: 232, left: 0 }, closed: false, shadeMode: false, size: { extraWidth: 2, extraHeight: 4 } },
        milkdrop: { position: { top: 0, left: 275 }, closed: false, size: { extraWidth: 7, extraHeight: 0 } },
      },
      playlist: [{ p: '/music/one.mp3', t: 'One', a: 'A', al: 'X', d: 61.5 }, { p: '/music/two.mp3' }],
      current: 1,
      pos: 42,
      timeMode: 'REMAINING',
    });
  });

  for (const [what, opts, current, pos] of [
    ['stopped: no position', { status: 'STOPPED' }, 1, 0],
    ['ended: no position', { status: 'ENDED' }, 1, 0],
    ['paused keeps the position', { status: 'PAUSED' }, 1, 42],
    ['the current song left the playlist', { order: [1, 3], current: 2 }, 0, 0],
    ['the current song has no path and is not saved', { current: 3 }, 0, 0],
    ['no current song', { current: null }, 0, 0],
  ]) {
    it(`${what}: current ${current}, pos ${pos}`, () => {
      const s = {};
      collect_player_state(s, player_state(opts), path_of);
      assert.equal(s.current, current);
      assert.equal(s.pos, pos);
    });
  }

  it('keeps a restored place while the song waits paused for its seek, and only then', () => {
    hold_restored_place({ id: 2, pos: 104 });
    try {
      for (const [what, opts, pos] of [
        ['still loading, paused', { status: 'PAUSED', elapsed: 0 }, 104],
        ['the seek has taken', { status: 'PAUSED', elapsed: 103.4 }, 103],
        ['played from the start', { status: 'PLAYING', elapsed: 5 }, 5],
        ['stopped', { status: 'STOPPED', elapsed: 0 }, 0],
        ['another song paused', { status: 'PAUSED', elapsed: 0, order: [1, 2], current: 1 }, 0],
      ]) {
        const s = {};
        collect_player_state(s, player_state(opts), path_of);
        assert.equal(s.pos, pos, what);
      }
    } finally {
      hold_restored_place(null);
    }
  });

  it('saves only the first 5000 songs; a current song beyond them is saved as 0 without a position', () => {
    const tracks = {};
    const order = [];
    for (let i = 1; i <= 6000; i++) {
      tracks[i] = { url: `m/${i}` };
      order.push(i);
    }
    const s = {};
    collect_player_state(s, player_state({ order, tracks, current: 5500 }), path_of);
    assert.equal(s.playlist.length, 5000);
    assert.equal(s.playlist[4999].p, '/music/5000.mp3');
    assert.equal(s.current, 0);
    assert.equal(s.pos, 0);
    collect_player_state(s, player_state({ order, tracks, current: 4000 }), path_of);
    assert.equal(s.current, 3999);
    assert.equal(s.pos, 42);
  });

  it('keeps the saved text small whatever the songs\' tags hold: each text cut to 300 bytes, never inside a character', () => {
    const tracks = {};
    const order = [];
    const huge = 'x'.repeat(10240);
    for (let i = 1; i <= 5000; i++) {
      tracks[i] = { url: `m/${i}`, title: huge, artist: `${'é'.repeat(149)}\u{1F3B5}`, album: `a${'\u{1F3B5}'.repeat(1000)}` };
      order.push(i);
    }
    const s = {};
    collect_player_state(s, player_state({ order, tracks, current: 1 }), path_of);
    const bytes = (t) => new TextEncoder().encode(t).length;
    const first = s.playlist[0];
    assert.equal(first.t, 'x'.repeat(300));
    assert.equal(first.a, 'é'.repeat(149));
    assert.equal(bytes(first.al), 297);
    assert.ok(first.al.endsWith('\u{1F3B5}'));
    assert.ok(bytes(JSON.stringify(s)) < 5000 * 1024, 'the settings text stays a few megabytes');
  });
});

describe('restoring the playlist', () => {
  const song_from_path = (p, e) => ({ url: `m/${p}`, title: e.t });
  const saved = (playlist, current) => ({ playlist, current });

  it('leaves out missing songs; the next kept song becomes current', async () => {
    const asked = [];
    const r = await restore_playlist(saved([{ p: 'a', t: 'A' }, { p: 'b' }, { p: 'c' }], 1), {
      exists: async (paths) => {
        asked.push(paths);
        return [true, false, true];
      },
      song_from_path,
    });
    assert.deepEqual(asked, [['a', 'b', 'c']]);
    assert.deepEqual(r, { tracks: [{ url: 'm/a', title: 'A' }, { url: 'm/c', title: undefined }], current: 1, current_kept: false });
  });

  for (const [what, playlist, current, answer, expect] of [
    ['a failing check keeps every song', [{ p: 'a' }, { p: 'b' }], 1, 'exists is not available yet', { n: 2, current: 1, kept: true }],
    ['entries without a path are skipped', [null, 'x', { t: 'no path' }, { p: '' }, { p: 'a' }], 0, [true], { n: 1, current: 0, kept: true }],
    ['the last song missing moves current back into the list', [{ p: 'a' }, { p: 'b' }], 1, [true, false], { n: 1, current: 0, kept: false }],
    ['nothing saved', undefined, 3, [], { n: 0, current: 0, kept: false }],
  ]) {
    it(what, async () => {
      // A text is the failure's: the rejection is made only when asked for.
      const exists = () => (typeof answer === 'string' ? Promise.reject(answer) : answer);
      const r = await restore_playlist(saved(playlist, current), { exists, song_from_path });
      assert.deepEqual([r.tracks.length, r.current, r.current_kept], [expect.n, expect.current, expect.kept]);
    });
  }
});

describe('applying the saved player settings', () => {
  function record(settings) {
    const calls = [];
    const player = new Proxy({}, { get: (_, name) => (...args) => calls.push([name, ...args]) });
    apply_player_settings(settings, player);
    return calls;
  }

  it('sets volume, balance, every slider, then the equalizer switch', () => {
    assert.deepEqual(record({ volume: 30, balance: 25, eq: { on: false, sliders: { preamp: 50, 60: 70 } } }), [
      ['set_volume', 30], ['set_balance', 25], ['set_band', '60', 70], ['set_band', 'preamp', 50], ['set_eq_on', false],
    ]);
  });

  it('leaves out what was not saved', () => {
    assert.deepEqual(record({ volume: '30', eq: { on: false } }), []);
  });
});

describe('seeking after the restore', () => {
  it('asks every 150 ms until the player reports pos - 1', () => {
    const clock = new FakeClock();
    const seeks = [];
    let elapsed = 0;
    let reached = 0;
    seek_after_restore(95, {
      seek: (t) => { seeks.push([t, clock.now]); if (seeks.length === 3) elapsed = 94; },
      elapsed: () => elapsed,
      timers: clock.timers_env(),
      reached: () => reached++,
    });
    clock.advance(2000);
    assert.deepEqual(seeks, [[95, 150], [95, 300], [95, 450]]);
    assert.equal(reached, 1);
  });

  it('gives up after 41 tries', () => {
    const clock = new FakeClock();
    let n = 0;
    let reached = 0;
    seek_after_restore(95, { seek: () => n++, elapsed: () => 0, timers: clock.timers_env(), reached: () => reached++ });
    clock.advance(10000);
    assert.equal(n, 41);
    assert.equal(reached, 0);
  });
});
