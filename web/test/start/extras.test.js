import assert from 'node:assert/strict';
import { describe, it } from 'node:test';

import { NO_NOTICES, licence_text } from '../../src/dialogs/about.js';
import { COVER_CACHE_TEXT_LIMIT, cover_place, dragged_scale, make_cover_finder, settled_top_scale, well_geometry } from '../../src/cover/cover-rules.js';
import { next_size, song_heading } from '../../src/player/player-menu-rules.js';
import { make_sleep_timer } from '../../src/player/sleep-timer.js';
import { make_update_check } from '../../src/dialogs/update-check.js';

describe('the cover lookup', () => {
  const finder_for = (files, { art = {}, server = false, tag_fails = false } = {}) => {
    const calls = { exists: 0, tag: 0 };
    const finder = make_cover_finder({
      tag_read: async (path) => {
        calls.tag++;
        if (tag_fails) throw new Error('unreadable');
        return { art: art[path] ?? '' };
      },
      exists: async (paths) => {
        calls.exists++;
        return paths.map((p) => files.includes(p));
      },
      server_mode: () => server,
      server_cover: (path) => `srv:${path}`,
      media_url: (path) => `media:${path}`,
    });
    return { finder, calls };
  };

  it('takes the tag picture first, then the first folder file in its fixed order, checked in one call', async () => {
    const { finder, calls } = finder_for(['/m/a/folder.png', '/m/a/front.jpg', '/m/b/cover.jpg'], {
      art: { '/m/b/song.mp3': 'data:image/jpeg;base64,AA' },
    });
    assert.equal(await finder.find('/m/a/song.mp3'), 'media:/m/a/front.jpg');
    assert.equal(calls.exists, 1);
    assert.equal(await finder.find('/m/b/song.mp3'), 'data:image/jpeg;base64,AA');
    assert.equal(await finder.find('/m/c/song.mp3'), '');
    // Cached, without case: no second question.
    assert.equal(await finder.find('/M/A/SONG.mp3'), 'media:/m/a/front.jpg');
    assert.equal(calls.exists, 2);
  });

  it('counts failed questions as no cover', async () => {
    const { finder } = finder_for(['/m/a/cover.jpg'], { tag_fails: true });
    assert.equal(await finder.find('/m/a/x.mp3'), 'media:/m/a/cover.jpg');
    const broken = make_cover_finder({
      tag_read: async () => { throw new Error('x'); },
      exists: async () => { throw new Error('x'); },
      server_mode: () => false,
      server_cover: () => '',
      media_url: (p) => p,
    });
    assert.equal(await broken.find('/m/a/x.mp3'), '');
  });

  it('empties the cache at the 302nd song; server covers go in without counting', async () => {
    const { finder } = finder_for([]);
    for (let i = 1; i <= 301; i++) await finder.find(`/m/${i}.mp3`);
    assert.equal(finder.size, 301);
    await finder.find('/m/302.mp3');
    assert.equal(finder.size, 1);

    let server = false;
    const mixed = make_cover_finder({
      tag_read: async () => ({}), exists: async (p) => p.map(() => false),
      server_mode: () => server, server_cover: (p) => `srv:${p}`, media_url: (p) => p,
    });
    for (let i = 1; i <= 301; i++) await mixed.find(`/m/${i}.mp3`);
    server = true;
    assert.equal(await mixed.find('/s/1.mp3'), 'srv:/s/1.mp3');
    assert.equal(mixed.size, 302);
  });

  it('empties the cache before its tag pictures pass the text limit', async () => {
    const art = `data:image/jpeg;base64,${'A'.repeat(COVER_CACHE_TEXT_LIMIT / 4)}`;
    const finder = make_cover_finder({
      tag_read: async () => ({ art }), exists: async (p) => p.map(() => false),
      server_mode: () => false, server_cover: (p) => p, media_url: (p) => p,
    });
    for (let i = 1; i <= 3; i++) await finder.find(`/m/${i}.mp3`);
    assert.equal(finder.size, 3);
    finder.forget('/m/3.mp3');
    await finder.find('/m/3.mp3');
    assert.equal(finder.size, 3, 'a forgotten picture no longer counts');
    await finder.find('/m/4.mp3');
    assert.equal(finder.size, 1);
  });
});

describe('the cover well', () => {
  const win = (open, x = 0, y = 0) => ({ open, shade: false, position: { x, y } });
  it('sits beside the main window (else the equalizer) in mini mode, hidden without them or under 60 px', () => {
    for (const [windows, want] of [
      [{ main: win(true, 10, 20), equalizer: win(true) }, { x: 285, y: 20, side: 232 }],
      [{ main: win(false), equalizer: win(true, 5, 6) }, { x: 280, y: 6, side: 116 }],
      [{ main: win(false), equalizer: win(false) }, null],
      [{ main: { ...win(true), shade: true }, equalizer: { ...win(true), shade: true } }, null],
    ]) assert.deepEqual(cover_place({ mini: true, windows, own: false, fill_cover: null }), want);
    const fill_cover = { x: 275, y: 0, side: 200 };
    assert.equal(cover_place({ mini: false, windows: {}, own: false, fill_cover }), fill_cover);
  });

  it('scales with the zoom, its texts kept within their bounds', () => {
    assert.deepEqual(well_geometry({ x: 275, y: 0, side: 100 }, 2),
      { left: 550, top: 0, side: 200, padding: 6, words_px: 8, initial_px: 40 });
    const big = well_geometry({ x: 0, y: 0, side: 1000 }, 1);
    assert.deepEqual([big.padding, big.words_px, big.initial_px], [3, 16, 90]);
  });

  it('grows by the larger move, kept to 0.4..1, and fills across again above 0.995', () => {
    const drag = { start_scale: 1, right: 400, bottom: 200, basis: 1 };
    assert.equal(dragged_scale({ ...drag, dx: -200, dy: 10 }), 0.5);
    assert.equal(dragged_scale({ ...drag, dx: 0, dy: -180 }), 0.4);
    assert.equal(dragged_scale({ ...drag, dx: 300, dy: 0 }), 1);
    for (const [scale, kept] of [[0.996, undefined], [1, undefined], [0.995, 0.995], [0.5, 0.5]]) {
      assert.equal(settled_top_scale(scale), kept, String(scale));
    }
  });
});

describe('the D button and the I menu', () => {
  it('steps the size through Fill, Normal, Double and Triple; Sharp goes to Fill', () => {
    const seen = [];
    let size = 1;
    for (let i = 0; i < 5; i++) {
      const [next, name] = next_size(size);
      seen.push(name);
      size = next;
    }
    assert.deepEqual(seen, ['Fill', 'Normal', 'Double', 'Triple', 'Fill']);
  });

  it('heads the menu with artist and title, else the title or the file, cut past 60 characters', () => {
    assert.equal(song_heading({ metaData: { artist: 'A', title: 'T' } }, '/m/x.mp3'), 'A - T');
    assert.equal(song_heading({ title: 'Only' }, '/m/x.mp3'), 'Only');
    assert.equal(song_heading({}, '/m/file.mp3'), 'file.mp3');
    const long = song_heading({ title: 'x'.repeat(61) }, '');
    assert.equal(long, `${'x'.repeat(58)}\u2026`);
    assert.equal(song_heading({ title: 'y'.repeat(60) }, ''), 'y'.repeat(60));
  });
});

describe('the update check', () => {
  const checker = (answers, is_mac = false) => {
    const shown = { status: [], boxes: [] };
    const check = make_update_check({
      check_update: async () => {
        const a = answers.shift();
        if (a instanceof Error) throw a.message;
        return a;
      },
      status: (t) => shown.status.push(t),
      offer: (info) => shown.boxes.push(info.version),
      is_mac,
    });
    return { check, shown };
  };

  it('offers a version once to automatic checks, always when asked', async () => {
    const offer = { version: '0.1.21', notes: '' };
    const { check, shown } = checker([offer, offer, offer, { version: '0.1.22', notes: '' }]);
    await check();
    await check();
    await check(true);
    await check();
    assert.deepEqual(shown.boxes, ['0.1.21', '0.1.21', '0.1.22']);
    assert.deepEqual(shown.status, []);
  });

  it('speaks of failures and of being up to date only when asked', async () => {
    const { check, shown } = checker([new Error('no net'), null, new Error('no net'), null]);
    await check();
    await check();
    await check(true);
    await check(true);
    assert.deepEqual(shown.status, ["Couldn't check for updates - no net", 'You have the newest VELMO']);
    const mac = checker([], true);
    await mac.check();
    await mac.check(true);
    assert.deepEqual(mac.shown.status, ['On the Mac, a new VELMO comes with each new Mac build']);
  });
});

describe('the sleep timer', () => {
  const rig = ({ duration = 200, xfade = 0, volume = 80 } = {}) => {
    const r = { clock: 0, elapsed: 0, volume, playing: true, paused: 0, notices: [], stopped: 0, volume_calls: 0 };
    r.ticking = new Set();
    let next_id = 1;
    const timer = make_sleep_timer({
      now: () => r.clock,
      timers: {
        setInterval: () => { r.ticking.add(next_id); return next_id++; },
        clearInterval: (id) => r.ticking.delete(id),
      },
      player: () => ({
        playing: r.playing, duration, elapsed: r.elapsed, volume: r.volume, xfade,
        set_volume: (v) => { r.volume = v; r.volume_calls++; },
        pause: () => { r.paused++; r.playing = false; },
      }),
      notice: (t) => r.notices.push(t),
      stopped: () => r.stopped++,
    });
    r.at = (elapsed) => {
      r.elapsed = elapsed;
      timer.tick();
      return { calls: r.volume_calls, volume: r.volume, paused: r.paused };
    };
    return { r, timer };
  };

  it('at the end of a song fades for 8 s and stops at the crossfade plus 0.6 s, or 1.4 s without one', () => {
    // 16 s long with a 5 s crossfade: the fade begins 13.6 s before the end.
    const a = rig({ duration: 16, xfade: 5 });
    a.timer.set(-1);
    assert.deepEqual(a.r.at(2.3), { calls: 0, volume: 80, paused: 0 });
    assert.deepEqual(a.r.at(6.4), { calls: 1, volume: 40, paused: 0 });
    assert.equal(a.r.at(10.3).paused, 0);
    assert.deepEqual(a.r.at(10.4), { calls: 3, volume: 80, paused: 1 });
    assert.deepEqual(a.r.notices, ['Sleep: the music stops softly at the end of this song', 'Sleep timer: the music stopped']);
    assert.equal(a.r.stopped, 1);
    assert.equal(a.r.ticking.size, 0, 'no tick once it has stopped the music');

    const b = rig({ duration: 2 });
    b.timer.set(-1);
    assert.equal(b.r.at(0.5).paused, 0);
    assert.equal(b.r.at(0.6).paused, 1);

    // Not playing, or no duration: nothing happens this time.
    const c = rig({ duration: 2 });
    c.timer.set(-1);
    c.r.playing = false;
    assert.deepEqual(c.r.at(1.9), { calls: 0, volume: 80, paused: 0 });
  });

  it('fades a timer over its last 30 s and restores the volume when changed mid-fade', () => {
    const { r, timer } = rig({ volume: 60 });
    assert.equal(r.ticking.size, 0, 'no tick before it is set');
    timer.set(20);
    timer.set(15);
    assert.equal(r.notices.at(-1), 'Sleep: the music fades out and stops in 15 min');
    r.clock = 15 * 60000 - 15600;
    timer.tick();
    assert.equal(r.volume, 30);
    assert.equal(r.ticking.size, 1, 'one tick while set, however often it is set');
    timer.set(0);
    assert.equal(r.ticking.size, 0, 'no tick while off');
    assert.equal(r.volume, 60);
    assert.equal(r.notices.at(-1), 'Sleep timer off');
    r.clock = 15 * 60000;
    timer.tick();
    assert.equal(r.paused, 0);
  });

  it('stops even when the player gives no volume, then restores 75', () => {
    const { r, timer } = rig({ volume: null });
    timer.set(15);
    r.clock = 15 * 60000;
    timer.tick();
    assert.equal(r.paused, 1);
    assert.equal(r.volume, 75);
    assert.equal(r.stopped, 1);
  });
});

describe('the licence text', () => {
  const answer = (status, type, body) => async () => ({
    ok: status >= 200 && status < 300, headers: new Map([['content-type', type]]), text: async () => body,
  });
  it('shows the notices only from a plain-text answer that has text', async () => {
    assert.equal(await licence_text(answer(200, 'text/plain; charset=utf-8', 'NOTICES')), 'NOTICES');
    for (const [status, type, body] of [
      [200, 'text/html', '<!doctype html>'], [404, 'text/plain', 'x'], [200, 'text/plain', '  \n'],
    ]) assert.equal(await licence_text(answer(status, type, body)), NO_NOTICES, `${status} ${type}`);
    assert.equal(await licence_text(async () => { throw new TypeError('failed'); }), NO_NOTICES);
  });
});

describe('the thumb marks', () => {
  it("marks a row by the song's own rating before its artist's, and clears a mark that went", async () => {
    const store = new Map();
    const storage = { getItem: (k) => store.get(k) ?? null, setItem: (k, v) => store.set(k, v) };
    globalThis.localStorage = storage;
    const { mark_rows } = await import('../../src/playlist/thumb-marks.js');
    const thumbs = await import('../../src/library/thumbs.js');
    thumbs.set_artist_thumb('Band', 1);
    thumbs.set_song_thumb('/m/down.mp3', -1);
    const cell = (text) => {
      const attrs = new Map();
      return {
        textContent: text, attrs,
        getAttribute: (k) => attrs.get(k) ?? null,
        setAttribute: (k, v) => attrs.set(k, v),
        removeAttribute: (k) => attrs.delete(k),
      };
    };
    const cells = [cell('1. Band - Down'), cell('2. Band - Other'), cell('3. Nobody'), cell('no number')];
    const state = {
      trackOrder: [11, 12, 13],
      tracks: {
        11: { path: '/m/down.mp3', artist: 'Band' },
        12: { path: '/m/other.mp3', metaData: { artist: 'Band' } },
        13: { path: '/m/x.mp3' },
      },
    };
    cells[2].setAttribute('data-rate', 'up');
    mark_rows(cells, state, (t) => t.path);
    assert.deepEqual(cells.map((c) => [c.getAttribute('data-tid'), c.getAttribute('data-rate')]),
      [['11', 'down'], ['12', 'up'], ['13', null], [null, null]]);
    delete globalThis.localStorage;
  });
});
