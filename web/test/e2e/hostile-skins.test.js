// Skin files from the web that would stop the player: a zip bomb, the same
// bomb with its sizes declared small, a bitmap of 18000 x 18000 pixels and a
// cut-off download. Chosen from the SKIN select, each is refused with a
// notice naming it while the current skin stays, the choice is not stored,
// no script dialog opens and the page's memory stays small; a good skin file
// still loads and is stored. A start on a refused skin (stored by an older
// version) comes up on the base skin and forgets it.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { after, describe, it } from 'node:test';
import { fileURLToPath } from 'node:url';

import { HOSTILE_SKINS } from '../fakes/hostile-skins.js';
import { FAKE_MEDIA_SCRIPT } from './fake-media.js';
import { StandInBackEnd, close_browser, open_page, scaled } from './harness.js';

after(close_browser);

const FOLDER = '/home/me/.local/share/com.velmo.player/Skins';
const BAD = { Bomb: 'bomb', Liar: 'liar', Giant: 'giant', Cut: 'cut' };
const GOOD = `${FOLDER}/Steel.wsz`;
const steel = readFileSync(fileURLToPath(new URL('../../skins/steel.wsz', import.meta.url)));

// Each skin's playlist text colour (its PLEDIT.TXT Normal).
const BASE = 'rgb(0, 224, 0)';
const STEEL = 'rgb(0, 187, 224)';
const EMBER = 'rgb(224, 97, 0)';

function skins_backend(skin) {
  const files = { [GOOD]: steel };
  for (const [name, kind] of Object.entries(BAD)) files[`${FOLDER}/${name}.wsz`] = HOSTILE_SKINS[kind]();
  return new StandInBackEnd({
    settings: JSON.stringify({ v: 4, size: -1, skin }),
    files,
    answers: { list_skins: () => Object.keys(files).sort() },
  });
}

async function open_skins_page(skin) {
  const backend = skins_backend(skin);
  const view = await open_page(backend, { init: [FAKE_MEDIA_SCRIPT] });
  const dialogs = [];
  view.page.on('dialog', (d) => {
    dialogs.push(d.message());
    d.dismiss().catch(() => {});
  });
  await backend.wait_for('app_ready', () => true, 30000);
  await view.page.evaluate(() => window.__vel_test_page.then(() => true));
  return { backend, view, page: view.page, dialogs };
}

const playlist_colour = (page, colour) => page.waitForFunction((c) =>
  getComputedStyle(document.querySelector('#webamp #playlist-window')).color === c, colour, { timeout: scaled(30000) });

async function choose(page, value) {
  await page.evaluate((v) => {
    const select = document.querySelector('#bar select.skin');
    select.value = v;
    select.dispatchEvent(new Event('change'));
  }, value);
}

// The skin a save writes; undefined before the first save.
const saved_skin = (backend) => (backend.settings ? JSON.parse(backend.settings).skin : undefined);

describe('hostile skin files', () => {
  it('are refused with a notice naming them while the current skin stays; a good one loads', { timeout: scaled(240000) }, async () => {
    const { backend, view, page, dialogs } = await open_skins_page('vel:ember');
    try {
      await playlist_colour(page, EMBER);
      const cdp = await page.context().newCDPSession(page);
      await cdp.send('Performance.enable');
      for (const name of Object.keys(BAD)) {
        await choose(page, `${FOLDER}/${name}.wsz`);
        const notice = await page.waitForFunction((n) => {
          const text = document.getElementById('vel-notice')?.textContent ?? '';
          return text.startsWith(`Couldn't load the skin ${n} - `) && text;
        }, name, { timeout: scaled(60000) });
        assert.match(await notice.jsonValue(), /The skin stays as it was\.$/);
        assert.equal(await page.$eval('#bar select.skin', (s) => s.value), 'vel:ember', name);
        assert.equal(await page.evaluate(() => getComputedStyle(document.querySelector('#webamp #playlist-window')).color), EMBER);
        // Nothing was unpacked whole: a bomb's 3 GB or an 18000 x 18000
        // picture would take gigabytes.
        const { metrics } = await cdp.send('Performance.getMetrics');
        const heap = metrics.find((m) => m.name === 'JSHeapUsedSize').value;
        assert.ok(heap < 300 * 1024 * 1024, `${name}: the page holds ${Math.round(heap / 1048576)} MB`);
        await page.evaluate(() => document.getElementById('vel-notice').click());
      }
      assert.notEqual(saved_skin(backend) ?? 'vel:ember', `${FOLDER}/Bomb.wsz`);
      assert.ok(['vel:ember', undefined].includes(saved_skin(backend)), `stored ${saved_skin(backend)}`);

      await choose(page, GOOD);
      await playlist_colour(page, STEEL);
      await backend.wait_for('save_settings', ({ data }) => JSON.parse(data).skin === GOOD, 10000);
      assert.deepEqual(dialogs, []);
      assert.deepEqual(view.errors, []);
    } finally {
      await view.close();
    }
  });

  it('stored by an older version, one starts the player on the base skin and is forgotten', { timeout: scaled(120000) }, async () => {
    const { backend, view, page, dialogs } = await open_skins_page(`${FOLDER}/Cut.wsz`);
    try {
      await playlist_colour(page, BASE);
      // The base skin shows in its place: the notice says so.
      await page.waitForFunction(() => /^Couldn't load the skin Cut - it is not a complete zip file\. VELMO started with its own skin\.$/
        .test(document.getElementById('vel-notice')?.textContent ?? ''));
      await backend.wait_for('save_settings', ({ data }) => JSON.parse(data).skin === '', 10000);
      assert.equal(await page.$eval('#bar select.skin', (s) => s.value), '');
      assert.deepEqual(dialogs, []);
      assert.deepEqual(view.errors, []);
    } finally {
      await view.close();
    }
  });
});
