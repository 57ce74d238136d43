import assert from 'node:assert/strict';
import { afterEach, before, describe, it, mock } from 'node:test';

import {
  CLEAR_ARM_MS,
  MENUS,
  auto_level_status,
  cleared_notice,
  make_clear_arm,
  text_size_notice,
  xfade_status,
} from '../../src/top-bar/menu-table.js';
import { import_bundled } from '../fakes/page-bundle.js';
import { fake_page } from '../fakes/page.js';
import { fake_player } from '../fakes/player.js';

let menus;
before(async () => {
  menus = await import_bundled('src/top-bar/menus.js');
});

let page = null;
afterEach(() => {
  page?.done();
  page = null;
});

// Every item of a menu, rows opened up, in panel order.
const menu_items = (menu) => menu.items.flatMap((entry) => entry.row ?? ((entry.hr || entry.sub) ? [] : [entry]));
const all_items = () => MENUS.flatMap((m) => menu_items(m).map((item) => ({ menu: m.name, ...item })));
const label = (item) => item.text ?? item.select;

describe('the menu table', () => {
  it('names an action that exists for every item but SKIN, and gives each a tooltip', () => {
    const actions = menus.make_actions({ webamp: null }, { clear_pressed: () => false, close_menus: () => {} });
    for (const item of all_items()) {
      if (item.select === 'SKIN') assert.equal(item.action, undefined, 'the skins area handles SKIN');
      else assert.equal(typeof actions[item.action], 'function', `${item.menu} ${label(item)}: ${item.action}`);
      assert.ok(item.tip, `${item.menu} ${label(item)} has a tooltip`);
    }
  });

  it('closes its menu after the items that do something once, and stays open for switches, selects and window buttons', () => {
    const closing = all_items().filter((i) => i.closes).map((i) => `${i.menu} ${label(i)}`);
    assert.deepEqual(closing, [
      'PLAYLIST + FILES', 'PLAYLIST + FOLDER', 'PLAYLIST SAVE...', 'PLAYLIST LOAD...', 'PLAYLIST ADD TO A SAVED PLAYLIST...',
      'PLAYLIST ALL', 'PLAYLIST NONE', 'PLAYLIST INVERT', 'PLAYLIST REMOVE HIGHLIGHTED', 'PLAYLIST KEEP ONLY HIGHLIGHTED',
      'PLAYLIST REMOVE DOUBLES', 'PLAYLIST REMOVE MISSING FILES', 'PLAYLIST ARTIST', 'PLAYLIST TITLE', 'PLAYLIST FILE',
      'PLAYLIST REVERSE', 'PLAYLIST SHUFFLE',
      'PLAY REVUV OZOZUZ...',
      'LOOK OPEN SKINS FOLDER', 'LOOK GET SKINS',
      'HELP USER MANUAL', 'HELP ABOUT', 'HELP SEND AN IDEA', 'HELP CHECK FOR UPDATES',
    ]);
  });

  it('shows each select\'s setting, with the stated fallbacks', () => {
    const shows = (name, settings) => all_items().find((i) => i.select === name).shows(settings);
    const cases = [
      ['XFADE', { xfade: 8 }, 8],
      ['SIZE', {}, -1],
      ['SIZE', { size: 2 }, 2],
      ['TEXT SIZE', {}, 1],
      ['BACK', { backdrop: 'neon' }, 'off'],
      ['BACK', { backdrop: 'stars' }, 'stars'],
      ['VIS', { visMode: 'other' }, 'milkdrop'],
      ['VIS', { visMode: 'rain' }, 'rain'],
      ['SLEEP', {}, 0],
    ];
    for (const [name, settings, value] of cases) assert.equal(shows(name, settings), value, `${name} ${JSON.stringify(settings)}`);
  });
});

describe('composed texts', () => {
  it('reads as the user sees them', () => {
    assert.equal(xfade_status(8), 'Crossfade 8 s');
    assert.equal(xfade_status(0), 'Crossfade off');
    assert.equal(auto_level_status(false), 'Auto level off');
    assert.equal(text_size_notice(1.1), 'Text size 110%');
    assert.equal(text_size_notice(1.75), 'Text size 175%');
    assert.equal(cleared_notice(1, false), 'Cleared the playlist (1 song)');
    assert.equal(cleared_notice(3, true), 'Cleared the playlist (3 songs) - the one playing finishes first');
  });
});

describe('CLEAR PLAYLIST', () => {
  const timers = { set: (fn, ms) => setTimeout(fn, ms), clear: (id) => clearTimeout(id) };

  it('arms on the first press, clears on a second within 4 s, and falls back after 4 s', () => {
    mock.timers.enable({ apis: ['setTimeout'] });
    try {
      const shown = [];
      const press = make_clear_arm((armed) => shown.push(armed), timers);
      assert.equal(press(), false);
      mock.timers.tick(CLEAR_ARM_MS - 1);
      assert.equal(press(), true, 'second press just in time');
      assert.deepEqual(shown, [true, false]);

      assert.equal(press(), false, 'armed again');
      mock.timers.tick(CLEAR_ARM_MS);
      assert.deepEqual(shown, [true, false, true, false], 'back to its label');
      assert.equal(press(), false, 'a press after the fall-back arms again');
    } finally {
      mock.timers.reset();
    }
  });

  // The item through the bar's action: a fake player and the page's notice.
  function clear_with(player) {
    page = fake_page();
    const shown = [];
    let closed = 0;
    const press = make_clear_arm((armed) => shown.push(armed), timers);
    const actions = menus.make_actions({ webamp: player }, { clear_pressed: press, close_menus: () => closed++ });
    actions.clear();
    assert.equal(page.notice(), null, 'the first press only arms');
    assert.equal(closed, 0, 'the menu stays open');
    actions.clear();
    assert.equal(closed, 1, 'the second press closes the menu');
    return page.notice();
  }

  it('tells how many songs went, and that the one playing finishes first', () => {
    const one = fake_player({ songs: ['/m/a.mp3'], current: -1 });
    assert.deepEqual(clear_with(one), { text: 'Cleared the playlist (1 song)', kind: 'ok' });
    assert.deepEqual(one.ids(), []);
    page.done();

    const playing = fake_player({ songs: ['/m/a.mp3', '/m/b.mp3', '/m/c.mp3'], current: 1, status: 'PLAYING' });
    const current = playing.store.getState().playlist.currentTrack;
    assert.deepEqual(clear_with(playing), { text: 'Cleared the playlist (3 songs) - the one playing finishes first', kind: 'ok' });
    assert.equal(playing.store.getState().playlist.currentTrack, current, 'the playing song stays current');
    assert.equal(playing.actions.some((a) => a.type === 'STOP'), false, 'the music is not stopped');
    page.done();

    assert.deepEqual(clear_with(fake_player()), { text: 'The playlist is already empty', kind: 'warn' });
  });

  it('still arms and disarms before the player exists', () => {
    page = fake_page();
    const shown = [];
    const actions = menus.make_actions({ webamp: null }, {
      clear_pressed: make_clear_arm((a) => shown.push(a), timers),
      close_menus: () => {},
    });
    actions.clear();
    actions.clear();
    assert.deepEqual(shown, [true, false]);
    assert.equal(page.notice(), null);
  });
});

describe('playlist items', () => {
  it('REMOVE HIGHLIGHTED with nothing highlighted warns and removes nothing', () => {
    page = fake_page();
    const player = fake_player({ songs: ['/m/a.mp3', '/m/b.mp3'] });
    menus.make_actions({ webamp: player }, { clear_pressed: () => false }).remove_highlighted();
    assert.deepEqual(page.notice(), { text: 'Highlight songs in the playlist first', kind: 'warn' });
    assert.equal(player.ids().length, 2);
  });
});
