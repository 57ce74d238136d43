// The skin menu and the HD engine in the real page with the real player
// library: what `vel-hd` holds for our skins and foreign ones, HD on and off,
// a picture too big to redraw, skin switches that overlap a rebuild, and a
// skin chosen from the SKIN select.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { after, before, describe, it } from 'node:test';
import { fileURLToPath } from 'node:url';

import * as esbuild from 'esbuild';

import { hd_sprite_table } from '../../../tools/hd-sprite-table.mjs';
import { unzip, zip } from '../../../tools/skin-gen/zip.mjs';
import { WEBAMP_MAP } from '../fakes/page-bundle.js';
import { FAKE_MEDIA_SCRIPT } from './fake-media.js';
import { StandInBackEnd, close_browser, open_page, wait_until } from './harness.js';

after(close_browser);

const skins_dir = new URL('../../skins/', import.meta.url);
const base_wsz = readFileSync(fileURLToPath(new URL('VELMO.wsz', skins_dir)));
const sheet_data_url = (path) =>
  `data:image/png;base64,${readFileSync(fileURLToPath(new URL(path, skins_dir))).toString('base64')}`;

// A foreign skin: our base bitmaps in a file of the skins folder, less GEN.BMP.
const without_gen = zip(unzip(base_wsz).filter(([name]) => name.toUpperCase() !== 'GEN.BMP'));
const NO_GEN = '/home/me/Skins/NoGen.wsz';
const COMPLETE = '/home/me/Skins/Complete.wsz';

let table;
before(async () => {
  table = await hd_sprite_table(esbuild, WEBAMP_MAP);
});

// Counts the bitmaps the page makes and how many of them are still open (a
// closed bitmap has no size).
const BITMAP_COUNT = `(() => {
  const made = [];
  const make = globalThis.createImageBitmap.bind(globalThis);
  globalThis.createImageBitmap = async (...args) => { const b = await make(...args); made.push(b); return b; };
  globalThis.__bitmaps = () => ({ made: made.length, open: made.filter((b) => b.width > 0).length });
})();`;

async function start(settings, { answers = {} } = {}) {
  const backend = new StandInBackEnd({
    settings: JSON.stringify({ v: 4, ...settings }),
    files: { [NO_GEN]: without_gen, [COMPLETE]: base_wsz },
    answers: { list_skins: () => [COMPLETE, NO_GEN], ...answers },
  });
  const view = await open_page(backend, { init: [FAKE_MEDIA_SCRIPT, BITMAP_COUNT] });
  await backend.wait_for('app_ready', () => true, 30000);
  return { backend, view, page: view.page };
}

// The rules of a style element as { selector, url }.
const rules_of = (page, id) => page.evaluate((id) => {
  const text = document.getElementById(id)?.textContent ?? '';
  return [...text.matchAll(/([^{}]+)\{\s*background-image:\s*url\(['"]?([^'")]*)['"]?\)[^}]*\}/g)]
    .map((m) => ({ selector: m[1].trim(), url: m[2] }));
}, id);

// The engine has finished a rebuild once the palette colours are written.
const palette_written = (page) => page.waitForFunction(() =>
  document.documentElement.style.getPropertyValue('--c-hi') !== '');

// Draws picture a whole and the rectangle of picture b (all of it when no
// rectangle is given) and answers a's size and whether the pixels match.
const compare = (page, a, b, rect = null) => page.evaluate(async ([a, b, rect]) => {
  const load = async (url) => {
    const img = new Image();
    img.src = url;
    await img.decode();
    return img;
  };
  const read = (img, [x, y, w, h]) => {
    const c = document.createElement('canvas');
    c.width = w;
    c.height = h;
    const ctx = c.getContext('2d');
    ctx.drawImage(img, x, y, w, h, 0, 0, w, h);
    return ctx.getImageData(0, 0, w, h).data;
  };
  const [ia, ib] = [await load(a), await load(b)];
  const w = ia.naturalWidth;
  const h = ia.naturalHeight;
  const pa = read(ia, [0, 0, w, h]);
  const pb = read(ib, rect ?? [0, 0, ib.naturalWidth, ib.naturalHeight]);
  return { w, h, b_size: [ib.naturalWidth, ib.naturalHeight], equal: pa.length === pb.length && pa.every((v, i) => v === pb[i]) };
}, [a, b, rect]);

const is_gen = (s) => s.includes('.gen-') || s.includes('#gen-') || s.includes('gen-window');
const key_of = (s) => s.replace(/^#webamp\s*/, '');

describe('the HD engine', () => {
  it('lends a skin without GEN.BMP the default visuals window, recoloured, at 1x, with HD off', async () => {
    const { page, view } = await start({ skin: NO_GEN, hd: false });
    try {
      await page.waitForFunction(() => document.getElementById('vel-hd')?.textContent.includes('.gen-'));
      const rules = await rules_of(page, 'vel-hd');
      assert.ok(rules.length > 40, `${rules.length} rules`);
      assert.ok(rules.every((r) => is_gen(r.selector)), 'only visuals-window rules');
      assert.equal(await page.evaluate(() => document.body.classList.contains('hd')), false);
      assert.equal(await page.evaluate(() => document.body.classList.contains('velc')), false);

      // Each picture is the library's default one at its own size, in other colours.
      const defaults = await page.evaluate(() => [...document.querySelectorAll('style')]
        .filter((s) => s.id !== 'webamp-skin' && s.id !== 'vel-hd' && s.textContent.includes('.gen-window'))
        .map((s) => s.textContent).join('\n'));
      const top = rules.find((r) => r.selector === '#webamp .gen-window .gen-top-left');
      const original = /#webamp \.gen-window \.gen-top-left \{background-image: url\(([^)]*)\)/.exec(defaults)[1];
      const seen = await compare(page, top.url, original);
      assert.deepEqual([seen.w, seen.h], seen.b_size);
      assert.equal(seen.equal, false);
      assert.deepEqual(view.errors, []);
    } finally {
      await view.close();
    }
  });

  it('leaves a complete foreign skin alone with HD off', async () => {
    const { page, view } = await start({ skin: COMPLETE, hd: false });
    try {
      await palette_written(page);
      assert.equal(await page.evaluate(() => document.getElementById('vel-hd').textContent), '');
      assert.equal(await page.evaluate(() => document.body.classList.contains('hd')), false);
      assert.equal(await page.evaluate(() => document.head.lastElementChild.id), 'vel-hd');
    } finally {
      await view.close();
    }
  });

  it('cuts every sprite of the table from our sheets and redraws the others with Scale2x', async () => {
    const { page, view } = await start({ skin: '' });
    try {
      await page.waitForFunction(() => document.body.classList.contains('hd'));
      const skin = await rules_of(page, 'webamp-skin');
      const hd = await rules_of(page, 'vel-hd');
      assert.deepEqual(hd.map((r) => r.selector), skin.map((r) => r.selector), 'one rule per sprite, in order');
      const in_table = skin.filter((r) => table[key_of(r.selector)]);
      const outside = skin.filter((r) => !table[key_of(r.selector)]);
      assert.ok(in_table.length > 200 && outside.length > 0, `${in_table.length} in the table, ${outside.length} outside`);

      const hd_url = (selector) => hd.find((r) => r.selector === selector).url;
      for (const selector of ['#webamp #main-window', '#webamp .actions #next.winamp-active', '#webamp .character-97']) {
        const [sheet, x, y, w, h] = table[key_of(selector)];
        const cut = await compare(page, hd_url(selector), sheet_data_url(`velhd/${sheet}.png`), [4 * x, 4 * y, 4 * w, 4 * h]);
        assert.deepEqual([cut.w, cut.h], [4 * w, 4 * h], selector);
        assert.ok(cut.equal, `${selector} is the sheet's rectangle`);
      }
      for (const { selector, url } of outside.slice(0, 3)) {
        const seen = await compare(page, hd_url(selector), url);
        assert.deepEqual([seen.w, seen.h], [seen.b_size[0] * 4, seen.b_size[1] * 4], selector);
      }
      const main = await page.evaluate(() => getComputedStyle(document.querySelector('#webamp #main-window')).backgroundSize);
      assert.equal(main, '275px 116px');
      // The sheets are megabytes of pixels each: none stays open once its sprites are cut.
      await page.waitForFunction(() => globalThis.__bitmaps().made > 0 && globalThis.__bitmaps().open === 0);
    } finally {
      await view.close();
    }
  });

  it('leaves a picture over a million pixels at 1x while the others are redrawn', async () => {
    const { page, view } = await start({ skin: COMPLETE });
    try {
      await page.waitForFunction(() => document.body.classList.contains('hd'));
      await page.evaluate(() => {
        const picture = (w, h) => {
          const c = document.createElement('canvas');
          c.width = w;
          c.height = h;
          c.getContext('2d').fillRect(0, 0, w, h);
          return c.toDataURL();
        };
        document.getElementById('webamp-skin').append(
          `\n#webamp #vel-big {background-image: url(${picture(1001, 1000)})}`,
          `\n#webamp #vel-small {background-image: url(${picture(3, 2)})}`,
        );
      });
      await page.waitForFunction(() => document.getElementById('vel-hd').textContent.includes('#vel-small'));
      const hd = await rules_of(page, 'vel-hd');
      assert.ok(!hd.some((r) => r.selector.includes('#vel-big')));
      assert.ok(hd.some((r) => r.selector === '#webamp #main-window'));
    } finally {
      await view.close();
    }
  });

  it('keeps only the last of two skins chosen within one rebuild', async () => {
    const { page, view } = await start({ skin: COMPLETE });
    try {
      await page.waitForFunction(() => document.body.classList.contains('hd'));
      await page.evaluate(() => {
        const select = document.querySelector('#bar select.skin');
        for (const value of ['vel:ember', 'vel:neon']) {
          select.value = value;
          select.dispatchEvent(new Event('change'));
        }
      });
      const neon = sheet_data_url('hd/neon/MAIN.png');
      await page.waitForFunction(() => document.documentElement.style.getPropertyValue('--ac-00ff3c') === '#0dff46');
      // Wait until the main window shows the neon sheet, then check that nothing else follows.
      // A sheet read just before the engine swapped it out is already freed
      // when it is drawn: that reading counts as not yet.
      const shows_neon = async () => {
        const url = (await rules_of(page, 'vel-hd')).find((r) => r.selector === '#webamp #main-window')?.url;
        return url ? (await compare(page, url, neon).catch(() => ({ equal: false }))).equal : false;
      };
      await wait_until(shows_neon, 15000, 'neon sheet on the main window', { every: 100 });
      const settled = await page.evaluate(() => document.getElementById('vel-hd').textContent);
      await page.evaluate(() => new Promise((r) => setTimeout(r, 500)));
      assert.equal(await page.evaluate(() => document.getElementById('vel-hd').textContent), settled);
    } finally {
      await view.close();
    }
  });
});

// Chooses a skin as the user does in the top bar's LOOK menu, without
// opening the menu.
const choose_skin = (page, value) => page.evaluate((v) => {
  const select = document.querySelector('#bar select.skin');
  select.value = v;
  select.dispatchEvent(new Event('change'));
}, value);

describe('the SKIN select', () => {
  const odd = ['/s/Tom &amp; Jerry.wsz', '/s/say "hi".wsz', '/s/<b>bold.wsz'];

  it('lists file names as text, not markup', async () => {
    const { page, view } = await start({ skin: odd[0] }, { answers: { list_skins: () => odd } });
    try {
      await page.waitForFunction(() => document.querySelectorAll('#bar select.skin option').length === 8);
      const options = await page.evaluate(() =>
        [...document.querySelectorAll('#bar select.skin option')].map((o) => [o.value, o.textContent]));
      assert.deepEqual(options.slice(4, 7), [
        ['/s/Tom &amp; Jerry.wsz', 'Tom &amp; Jerry'],
        ['/s/say "hi".wsz', 'say "hi"'],
        ['/s/<b>bold.wsz', '<b>bold'],
      ]);
      assert.deepEqual(options[7], ['__refresh', '(re-read Skins folder)']);
      assert.equal(await page.evaluate(() => document.querySelector('#bar select.skin').value), odd[0]);
    } finally {
      await view.close();
    }
  });

  it('stores a chosen skin, loads it and saves; the re-read only rebuilds the menu', async () => {
    const { page, view, backend } = await start({ skin: '' });
    try {
      await page.waitForFunction(() => document.querySelectorAll('#bar select.skin option').length === 7);
      await choose_skin(page, 'vel:steel');
      await backend.wait_for('save_settings', ({ data }) => JSON.parse(data).skin === 'vel:steel', 30000);
      await page.waitForFunction(() =>
        getComputedStyle(document.querySelector('#webamp #playlist-window')).color === 'rgb(0, 187, 224)');
      assert.deepEqual(await page.evaluate(() => [
        document.body.classList.contains('velc'),
        document.documentElement.style.getPropertyValue('--ac-00ff3c'),
        document.documentElement.style.getPropertyValue('--vel-title'),
        !!document.getElementById('vel-theme-icons'),
      ]), [true, '#00d4ff', '"STEELWORKS"', true]);

      const listed = backend.calls.filter((c) => c.cmd === 'list_skins').length;
      await choose_skin(page, '__refresh');
      await backend.wait_for('list_skins', () => backend.calls.filter((c) => c.cmd === 'list_skins').length > listed, 30000);
      await page.waitForFunction(() => document.querySelector('#bar select.skin').value === 'vel:steel');
      assert.equal(JSON.parse(backend.settings).skin, 'vel:steel');

      await choose_skin(page, COMPLETE);
      await backend.wait_for('save_settings', ({ data }) => JSON.parse(data).skin === COMPLETE, 30000);
      await page.waitForFunction(() => !document.body.classList.contains('velc'));
      assert.deepEqual(await page.evaluate(() => [
        document.documentElement.style.getPropertyValue('--ac-00ff3c'),
        !!document.getElementById('vel-theme-icons'),
      ]), ['', false]);
      assert.deepEqual(view.errors, []);
    } finally {
      await view.close();
    }
  });
});
