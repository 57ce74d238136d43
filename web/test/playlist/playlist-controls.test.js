import assert from 'node:assert/strict';
import { afterEach, beforeEach, describe, it } from 'node:test';

import { key_name, player_key_table, songs_away } from '../../src/player/player-keys.js';
import { fit_strip } from '../../src/playlist/strip-fit.js';
import { make_wheel, wheel_value } from '../../src/player/wheel.js';
import { fake_page } from '../fakes/page.js';
import { fake_player, paths } from '../fakes/player.js';

describe('fitting the strip', () => {
  const KEYS = ['endless', 'tup', 'tmid', 'tone', 'tdn', 'prev', 'play', 'pause', 'stop', 'next', 'eject', 'nono'];
  // Every button 20 wide, NO NO 40, gaps of 2: all but the single thumb need
  // 10 x 20 + 40 + 10 x 2 = 260.
  const width = (k) => (k === 'nono' ? 40 : 20);
  const cases = [
    // room, hidden besides the single thumb, single thumb mode
    [300, [], false],
    [260, [], false],
    [259, ['stop'], false],
    [237, ['play', 'stop'], false],
    [193, ['prev', 'play', 'stop', 'next'], false],
    [171, ['prev', 'play', 'pause', 'stop', 'next'], false],
    [149, ['endless', 'prev', 'play', 'pause', 'stop', 'next'], false],
    // One thumb, add files and NO NO: 20 + 20 + 40 + 2 x 2 = 84.
    [127, ['endless', 'tup', 'tmid', 'tdn', 'prev', 'play', 'pause', 'stop', 'next'], true],
    [84, ['endless', 'tup', 'tmid', 'tdn', 'prev', 'play', 'pause', 'stop', 'next'], true],
    [83, ['endless', 'tup', 'tmid', 'tone', 'tdn', 'prev', 'play', 'pause', 'stop', 'next'], true],
    [10, ['endless', 'tup', 'tmid', 'tone', 'tdn', 'prev', 'play', 'pause', 'stop', 'next'], true],
  ];
  for (const [room, hidden, one] of cases) {
    it(`in ${room} px`, () => {
      const fit = fit_strip(KEYS, width, 2, room);
      assert.deepEqual(fit, { hidden: one ? hidden : KEYS.filter((k) => k === 'tone' || hidden.includes(k)), one });
      assert.ok(!fit.hidden.includes('eject') && !fit.hidden.includes('nono'), 'add files and NO NO stay');
    });
  }
});

describe('the wheel', () => {
  it('small touchpad distances do nothing until 50 gather; the rest carries over', () => {
    const add = make_wheel();
    const main = {};
    assert.deepEqual([-20, -20, -20, -20, -20].map((d) => add(main, d, 0)), [0, 0, 1, 0, 1]);
    assert.equal(add(main, 120, 0), -2, 'wheel down, with the 0 left over from before');
  });

  it('lines count 33 each; a new target starts from 0', () => {
    const add = make_wheel();
    const band = {};
    const volume = {};
    assert.equal(add(band, -1, 1), 0);
    assert.equal(add(band, -1, 1), 1, '66 units make one step, 16 carry over');
    assert.equal(add(volume, -1, 1), 0, 'the band\'s 16 do not carry over to another target');
    assert.equal(add(band, -3, 1), 1, 'back on the band, from 0: 99 units');
  });

  it('steps per target, within their limits', () => {
    const cases = [
      ['band', 3, {}, 56],
      ['band', 2, { value: 99 }, 100],
      ['balance', -2, { value: -95 }, -100],
      ['balance', 1, { value: 10 }, 14],
      ['position', 3, { value: 10, duration: 180 }, 25],
      ['position', 3, { value: 170, duration: 180 }, 179],
      ['position', 1, { value: 10 }, null],
      ['volume', 1, { value: 78 }, 80],
      ['volume', -1, {}, 73],
      ['volume', 10, { value: 95 }, 100],
    ];
    for (const [kind, steps, at, want] of cases) assert.equal(wheel_value(kind, steps, at), want, `${kind} ${steps} ${JSON.stringify(at)}`);
  });
});

describe('player keys', () => {
  let page;
  beforeEach(() => { page = fake_page(); });
  afterEach(() => page.done());

  const TWENTY = paths(...Array.from({ length: 20 }, (_, i) => `s${i + 1}`));

  it('the number pad by its physical key, letters in lower case, other keys by name', () => {
    assert.equal(key_name({ code: 'Numpad3', key: 'PageDown' }), 'Numpad3');
    assert.equal(key_name({ code: 'KeyZ', key: 'Z' }), 'z');
    assert.equal(key_name({ code: 'Space', key: ' ' }), ' ');
    assert.equal(key_name({ code: 'ArrowUp', key: 'ArrowUp' }), 'ArrowUp');
  });

  it('Numpad 3 on the last-but-one of 20 songs plays the last; Numpad 1 goes 10 back', () => {
    const p = fake_player({ songs: TWENTY, current: 18, status: 'PLAYING' });
    const table = player_key_table({ webamp: p });
    table.Numpad3.act();
    assert.deepEqual(p.actions.at(-1), { type: 'PLAY_TRACK', id: p.id_of('s20') });
    table.Numpad1.act();
    assert.deepEqual(p.actions.at(-1), { type: 'PLAY_TRACK', id: p.id_of('s10') });
    assert.ok(table.Numpad3.once && !table.ArrowUp.once, 'song moves act once per press, volume repeats');
  });

  it('moving n songs from the place of a song that left the list', () => {
    const cases = [
      // current, removed, n, the song gone to
      [2, ['s3'], 1, 's4'],
      [2, ['s3'], 10, 's13'],
      [2, ['s3'], 30, 's20'],
      [2, ['s3'], -1, 's2'],
      [2, ['s3'], -10, 's1'],
      [19, ['s20'], 1, 's19'],
      [5, ['s6', 's7'], 3, 's10'],
    ];
    for (const [current, removed, n, want] of cases) {
      const p = fake_player({ songs: TWENTY, current, status: 'PLAYING' });
      p.store.dispatch({ type: 'REMOVE_TRACKS', ids: removed.map(p.id_of) });
      const index = songs_away(p.store.getState().playlist, n);
      assert.equal(p.name_of(p.ids()[index]), want, `current ${current}, out ${removed}, ${n}`);
    }
    assert.equal(songs_away(fake_player().store.getState().playlist, 10), -1, 'an empty list');
  });

  it('a stopped player loads the song 10 ahead without playing it', () => {
    const p = fake_player({ songs: TWENTY, current: 0, status: 'STOPPED' });
    player_key_table({ webamp: p }).Numpad3.act();
    assert.deepEqual(p.actions.at(-1), { type: 'BUFFER_TRACK', id: p.id_of('s11') });
  });
});
