import assert from 'node:assert/strict';
import { before, describe, it } from 'node:test';

import { import_bundled } from './fakes/page-bundle.js';

let skins;
before(async () => {
  skins = await import_bundled('src/skins.js');
});

const url_of = (path) => `media:${path}`;

describe('user skins', () => {
  it('names each listed file by its name less the last extension, keeping the order', async () => {
    const paths = [
      'C:\\Users\\me\\Skins\\Night.Sky.wsz',
      '/home/me/.local/share/com.velmo.player/Skins/Cool.WSZ',
      '/mixed\\place/retro.zip',
      'C:\\Skins\\plain',
      'trailing\\',
    ];
    const listed = await skins.list_user_skins({ list_skins: async () => paths, url_of });
    assert.deepEqual(listed.map((s) => s.name), ['Night.Sky', 'Cool', 'retro', 'plain', 'trailing\\']);
    assert.deepEqual(listed.map((s) => s.url), paths.map(url_of));
    assert.deepEqual(listed.map((s) => s.path), paths);
  });

  it('is empty when the back end cannot list the skins folders', async () => {
    assert.deepEqual(await skins.list_user_skins({ list_skins: async () => { throw 'refused'; }, url_of }), []);
    assert.deepEqual(await skins.list_user_skins({ list_skins: async () => null, url_of }), []);
  });
});

describe('the first skin', () => {
  const listed = [{ path: '/skins/Mine.wsz', url: 'media:/skins/Mine.wsz', name: 'Mine' }];

  it('starts on the base skin, a theme, or a listed file, never on nothing', () => {
    const base = skins.BASE_SKIN.url;
    const theme = (id) => skins.BUILTIN_SKINS.get(id).url;
    for (const [value, url] of [
      ['', base],
      [undefined, base],
      ['vel:neon', theme('neon')],
      ['vel:steel', theme('steel')],
      ['vel:ember', theme('ember')],
      ['vel:gone', base],
      ['/skins/Mine.wsz', 'media:/skins/Mine.wsz'],
      ['/skins/Removed.wsz', base],
    ]) {
      assert.deepEqual(skins.initial_skin(value, listed), { url }, String(value));
    }
    assert.match(base, /^\/assets\/VELMO-[A-Z0-9]{8}\.wsz$/);
    assert.match(theme('neon'), /^\/assets\/neon-[A-Z0-9]{8}\.wsz$/);
  });
});

describe('built-in skins', () => {
  it('holds the three themes in order, titled, each with its skin, sheets and colours', () => {
    assert.deepEqual([...skins.BUILTIN_SKINS.keys()], ['neon', 'steel', 'ember']);
    assert.deepEqual([...skins.BUILTIN_SKINS.values()].map((s) => s.name), ['Neon Grid', 'Steelworks', 'Ember']);
    const ember = skins.BUILTIN_SKINS.get('ember');
    assert.equal(ember.info.title, 'EMBER');
    assert.equal(ember.info.colors['00ff3c'], '#ff6e00');
    assert.equal(Object.keys(ember.info.colors).length, 20);
    for (const set of [skins.BASE_SKIN.hd, ...[...skins.BUILTIN_SKINS.values()].map((s) => s.hd)]) {
      assert.equal(Object.keys(set.sheets).length, 16);
      assert.match(set.sheets.MAIN, /^\/assets\/MAIN-[A-Z0-9]{8}\.png$/);
      assert.deepEqual(set.map['#main-window'], ['MAIN', 0, 0, 275, 116]);
    }
    assert.notEqual(skins.BUILTIN_SKINS.get('neon').hd.sheets.MAIN, skins.BASE_SKIN.hd.sheets.MAIN);
  });

  it('leaves out a theme whose skin file is missing', () => {
    const themes = [{ id: 'a', title: 'ONE TWO', colors: {} }, { id: 'b', title: 'X', colors: {} }];
    const registry = skins.make_registry(themes, { b: { url: '/b.wsz', sheets: {} } }, {});
    assert.deepEqual([...registry.keys()], ['b']);
    assert.equal(skins.title_case('ONE TWO'), 'One Two');
  });

  it('counts the base skin and held themes as own skins, everything else as foreign', () => {
    for (const [value, own] of [
      ['', true], ['vel:neon', true], ['vel:ember', true], ['vel:gone', false], ['vel:', false],
      ['/skins/Mine.wsz', false], ['__base', false],
    ]) {
      assert.equal(skins.is_own_skin(value), own, value);
    }
  });
});
