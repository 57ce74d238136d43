import assert from 'node:assert/strict';
import { describe, it } from 'node:test';

import { PIECE_UNITS, text_pieces } from '../../src/settings/settings-sending.js';
import { collect_player_state, make_settings_saver } from '../../src/settings/settings.js';

// The back end's settings saves (store/settings_saves.cpp): pieces gathered
// as UTF-8 bytes, stretches kept from the last text written, each save
// numbered. `lose()` forgets the last text, as a back end started again would.
function fake_back_end() {
  const be = { calls: [], written: null, gathered: Buffer.alloc(0), last: Buffer.alloc(0), n: 0, fail: null };
  const gather = (bytes) => {
    be.gathered = Buffer.concat([be.gathered, bytes]);
    return be.gathered.length;
  };
  be.env = {
    add: async (text) => {
      be.calls.push(['add', text.length]);
      assert.ok(text.length <= PIECE_UNITS, 'a piece within the size');
      assert.ok(text.isWellFormed(), 'no piece splits a character');
      return gather(Buffer.from(text));
    },
    keep: async (from, to, of) => {
      be.calls.push(['keep', from, to]);
      if (of !== be.n || to > be.last.length) {
        be.gathered = Buffer.alloc(0);
        throw new Error('The settings saved before have changed since');
      }
      return gather(be.last.subarray(from, to));
    },
    save: async (text) => {
      be.calls.push(['save', text.length]);
      const whole = Buffer.concat([be.gathered, Buffer.from(text)]);
      be.gathered = Buffer.alloc(0);
      if (be.fail) throw new Error(be.fail);
      be.last = whole;
      be.written = JSON.parse(whole.toString());
      return ++be.n;
    },
  };
  be.lose = () => {
    be.last = Buffer.alloc(0);
    be.n += 100;
  };
  return be;
}

const no_timers = { set_timeout: () => 0, clear_timeout: () => {} };

// Settings with a playlist of `songs` songs whose paths are `path_bytes` long.
function big_settings(songs, path_bytes = 400) {
  const folder = `/m/${'é'.repeat(path_bytes / 2)}`;
  return { v: 4, pos: 0, playlist: Array.from({ length: songs }, (_, i) => ({ p: `${folder}/😀 ${i}.mp3`, t: `Song ${i}` })) };
}

function rig(settings) {
  const be = fake_back_end();
  const saver = make_settings_saver({ get_settings: () => settings, timers: no_timers, warn: () => {}, ...be.env });
  return { be, saver, kinds: () => be.calls.map((c) => c[0]) };
}

describe('settings sent in pieces', () => {
  it('a small text goes whole, in one save', async () => {
    const settings = big_settings(3);
    const { be, saver, kinds } = rig(settings);
    await saver.save_settings_now();
    assert.deepEqual(kinds(), ['save']);
    assert.deepEqual(be.written, settings);
  });

  it('a large playlist goes in pieces once, then is kept while the rest changes', async () => {
    const settings = big_settings(5000);
    const { be, saver, kinds } = rig(settings);
    await saver.save_settings_now();
    assert.ok(kinds().filter((k) => k === 'add').length >= 2);
    assert.deepEqual(be.written, settings);

    be.calls.length = 0;
    settings.pos = 61;
    await saver.save_settings_now();
    assert.deepEqual(kinds(), ['keep', 'save']);
    assert.ok(be.calls[1][1] < 100, 'only the rest is sent');
    assert.deepEqual(be.written, settings);

    be.calls.length = 0;
    await saver.save_settings_now();
    assert.deepEqual(kinds(), [], 'nothing changed, nothing sent');

    // Another playlist, or a back end that lost the text, sends it whole.
    settings.playlist = settings.playlist.slice(1);
    await saver.save_settings_now();
    assert.deepEqual(be.written, settings);
    be.lose();
    be.calls.length = 0;
    settings.pos = 62;
    await saver.save_settings_now();
    assert.equal(kinds()[0], 'keep');
    assert.ok(kinds().includes('add'));
    assert.deepEqual(be.written, settings);
  });

  it('a failed write sends the whole playlist again at the next save', async () => {
    const settings = big_settings(5000);
    const { be, saver, kinds } = rig(settings);
    be.fail = 'disk full';
    await saver.save_settings_now();
    assert.equal(be.written, null);
    be.fail = null;
    be.calls.length = 0;
    await saver.save_settings_now();
    assert.ok(kinds().includes('add') && !kinds().includes('keep'));
    assert.deepEqual(be.written, settings);
  });

  it('saves asked for while one is in flight follow it, with the latest settings', async () => {
    const settings = big_settings(5000);
    const { be, saver } = rig(settings);
    const first = saver.save_settings_now();
    settings.pos = 1;
    const second = saver.save_settings_now();
    settings.pos = 2;
    const third = saver.save_settings_now();
    assert.equal(second, third);
    await Promise.all([first, second]);
    assert.equal(be.calls.filter((c) => c[0] === 'save').length, 2);
    assert.deepEqual(be.written, settings);
  });

  it('pieces never split a character', () => {
    for (const [text, size] of [['a😀b', 2], ['😀😀😀', 3], ['ab😀', 3], ['😀', 1], ['', 4]]) {
      const pieces = text_pieces(text, size);
      assert.equal(pieces.join(''), text);
      for (const p of pieces) assert.ok(p.isWellFormed() || size === 1, `${text} / ${size}: ${pieces}`);
    }
  });

  it('collecting the same player state again gives the same playlist, not a new copy', () => {
    const state = {
      media: { volume: 1, balance: 0, status: 'PLAYING', timeElapsed: 3 },
      equalizer: { on: true, sliders: {} },
      windows: { genWindows: {} },
      playlist: { trackOrder: [7, 8], currentTrack: 8 },
      tracks: { 7: { url: 'a' }, 8: { url: 'b' } },
    };
    const path_of = (url) => `/m/${url}`;
    const one = {};
    const two = {};
    collect_player_state(one, state, path_of);
    collect_player_state(two, { ...state, media: { ...state.media, timeElapsed: 9 } }, path_of);
    assert.equal(one.playlist, two.playlist);
    assert.equal(two.current, 1);
    const three = {};
    collect_player_state(three, { ...state, tracks: { ...state.tracks, 8: { url: 'c' } } }, path_of);
    assert.notEqual(three.playlist, one.playlist);
    assert.deepEqual(three.playlist, [{ p: '/m/a' }, { p: '/m/c' }]);
  });
});
