import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { before, describe, it } from 'node:test';

import { base_icon_rules, theme_icon_rules } from '../../src/skins/skin-icons.js';

import { import_bundled } from '../fakes/page-bundle.js';

let skins;
before(async () => {
  skins = await import_bundled('src/skins/skins.js');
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

  it('starts on the base skin, a theme, or a listed file, never on nothing; judges only a listed file by its load time', () => {
    const base = skins.BASE_SKIN.url;
    const theme = (id) => skins.BUILTIN_SKINS.get(id).url;
    for (const [value, url, judged] of [
      ['', base, ''],
      [undefined, base, ''],
      ['vel:neon', theme('neon'), ''],
      ['vel:steel', theme('steel'), ''],
      ['vel:ember', theme('ember'), ''],
      ['vel:gone', base, ''],
      ['/skins/Mine.wsz', 'media:/skins/Mine.wsz', '/skins/Mine.wsz'],
      ['/skins/Removed.wsz', base, ''],
    ]) {
      assert.deepEqual(skins.initial_skin(value, listed), { url }, String(value));
      assert.equal(skins.judged_start_skin(value, listed), judged, String(value));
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

describe('the GEN probe', () => {
  const bytes = (text) => Uint8Array.from(Buffer.from(text, 'latin1'));

  for (const [what, content, missing] of [
    ['GEN.BMP in capitals', 'PK\x03\x04....GEN.BMP....', false],
    ['gen.bmp at the very start', 'gen.bmp', false],
    ['mixed case after a folder', 'Skin/Gen.Bmp', false],
    ['after a byte outside Latin letters', '\xffgen.bmp', false],
    ['MYGEN.BMP alone', 'PK....MYGEN.BMP....', true],
    ['_GEN.BMP and 2GEN.BMP alone', '_GEN.BMP 2GEN.BMP', true],
    ['no bitmap named at all', 'PK....MAIN.BMP', true],
  ]) {
    it(`${what}: ${missing ? 'missing' : 'present'}`, async () => {
      const read = async () => bytes(content);
      assert.equal(await skins.probe_gen_bmp('/skins/x.wsz', { read, url_of }), missing);
      assert.equal(skins.skin_gen_missing(), missing);
    });
  }

  it('counts our skins and a failed read as having the bitmap', async () => {
    const read = async () => bytes('nothing here');
    for (const value of ['', '__base', 'vel:neon', 'vel:gone']) {
      assert.equal(await skins.probe_gen_bmp(value, { read, url_of }), false, value);
    }
    assert.equal(await skins.probe_gen_bmp('/x.wsz', { read: async () => { throw new Error('404'); }, url_of }), false);
    let asked = null;
    await skins.probe_gen_bmp('/skins/a b.wsz', { read: async (u) => { asked = u; return bytes(''); }, url_of });
    assert.equal(asked, 'media:/skins/a b.wsz');
  });
});

describe('the SKIN menu', () => {
  it('offers the base skin, the themes, the files as they are named, then the re-read', () => {
    const files = [
      { path: '/s/Tom & Jerry &amp; co.wsz', name: 'Tom & Jerry &amp; co' },
      { path: '/s/say "hi" <b>.wsz', name: 'say "hi" <b>' },
    ];
    assert.deepEqual(skins.skin_menu_entries(files), [
      ['', 'VELMO'],
      ['vel:neon', 'VELMO Neon Grid'],
      ['vel:steel', 'VELMO Steelworks'],
      ['vel:ember', 'VELMO Ember'],
      ['/s/Tom & Jerry &amp; co.wsz', 'Tom & Jerry &amp; co'],
      ['/s/say "hi" <b>.wsz', 'say "hi" <b>'],
      ['__refresh', '(re-read Skins folder)'],
    ]);
  });

  it('answers the sheet set and the skin file of each kind of value', () => {
    assert.equal(skins.hd_sheet_set(''), skins.BASE_SKIN.hd);
    assert.equal(skins.hd_sheet_set('vel:steel'), skins.BUILTIN_SKINS.get('steel').hd);
    assert.equal(skins.hd_sheet_set('/s/Mine.wsz'), null);
    assert.equal(skins.hd_sheet_set('vel:gone'), null);
    assert.equal(skins.skin_url('', { url_of }), skins.BASE_SKIN.url);
    assert.equal(skins.skin_url('vel:ember', { url_of }), skins.BUILTIN_SKINS.get('ember').url);
    assert.equal(skins.skin_url('/s/Mine.wsz', { url_of }), 'media:/s/Mine.wsz');
  });
});

describe('window button icons', () => {
  it('are in the stylesheet in the base colours', () => {
    const css = readFileSync(new URL('../../src/main.css', import.meta.url), 'utf8');
    assert.ok(css.includes(base_icon_rules()));
  });

  it('take a theme\'s colours, with every key replaced', () => {
    const colors = { '80809a': '#111111', '3c3c50': '#222222', '22222e': '#333333' };
    const rules = theme_icon_rules(colors);
    assert.match(rules, /stroke='%23111111'/);
    assert.match(rules, /linear-gradient\(#222222, #333333\) !important/);
    assert.doesNotMatch(rules, /80809a|3c3c50|22222e/);
    assert.match(rules, /^body\.velc #webamp #main-window #close, /);
    assert.equal(rules.split('\n').length, 12);
  });
});
