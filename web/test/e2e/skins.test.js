// The player starts on one of our skins, loaded from its .wsz: the base skin
// for no choice or a file that is gone, the stored theme, or the stored file
// of the skins folders served through the media route.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { after, describe, it } from 'node:test';
import { fileURLToPath } from 'node:url';

import { FAKE_MEDIA_SCRIPT } from './fake-media.js';
import { StandInBackEnd, close_browser, open_page } from './harness.js';

after(close_browser);

const MINE = '/home/me/.local/share/com.velmo.player/Skins/Mine.wsz';
const ember = readFileSync(fileURLToPath(new URL('../../skins/ember.wsz', import.meta.url)));

// Each skin's playlist text colour (its PLEDIT.TXT Normal).
const BASE = 'rgb(0, 224, 0)';
const NEON = 'rgb(0, 235, 0)';
const STEEL = 'rgb(0, 187, 224)';
const EMBER = 'rgb(224, 97, 0)';

describe('the first skin', () => {
  for (const [what, skin, colour] of [
    ['no stored skin gives the base skin', '', BASE],
    ['NEON GRID', 'vel:neon', NEON],
    ['STEELWORKS', 'vel:steel', STEEL],
    ['EMBER', 'vel:ember', EMBER],
    ['a listed skin file', MINE, EMBER],
    ['a skin file the folders no longer hold gives the base skin', '/gone/Old.wsz', BASE],
  ]) {
    it(what, async () => {
      const backend = new StandInBackEnd({
        settings: JSON.stringify({ v: 4, skin }),
        files: { [MINE]: ember },
        answers: { list_skins: () => [MINE] },
      });
      const view = await open_page(backend, { init: [FAKE_MEDIA_SCRIPT] });
      try {
        const { page } = view;
        await backend.wait_for('app_ready');
        await page.waitForSelector('style#webamp-skin', { state: 'attached' });
        await page.waitForFunction((c) =>
          getComputedStyle(document.querySelector('#webamp #playlist-window')).color === c, colour);
        assert.deepEqual(view.outside, []);
        assert.deepEqual(view.errors, []);
      } finally {
        await view.close();
      }
    });
  }
});

describe("the base skin's parse made with the pages", () => {
  // The skin as the player holds it, pictures as their pixels.
  const skin_state = (page) => page.evaluate(async () => {
    const { display } = (await window.__vel_test_page).webamp.store.getState();
    const pixels = async (url) => {
      const img = new Image();
      img.src = url;
      await img.decode();
      const canvas = Object.assign(document.createElement('canvas'), { width: img.width, height: img.height });
      const context = canvas.getContext('2d');
      context.drawImage(img, 0, 0);
      return `${img.width}x${img.height}:${context.getImageData(0, 0, img.width, img.height).data.join()}`;
    };
    const images = {};
    for (const [name, url] of Object.entries(display.skinImages)) images[name] = await pixels(url);
    const { skinColors, skinPlaylistStyle, skinCursors, skinRegion, skinGenLetterWidths, skinGenExColors } = display;
    return { images, skinColors, skinPlaylistStyle, skinCursors, skinRegion, skinGenLetterWidths, skinGenExColors };
  });

  async function first_skin(init = []) {
    const backend = new StandInBackEnd({ settings: JSON.stringify({ v: 4 }) });
    const view = await open_page(backend, { init: [FAKE_MEDIA_SCRIPT, ...init] });
    const asked = [];
    view.page.on('request', (r) => asked.push(new URL(r.url()).pathname));
    try {
      await backend.wait_for('app_ready');
      await view.page.waitForFunction(() =>
        getComputedStyle(document.querySelector('#webamp #playlist-window')).color === 'rgb(0, 224, 0)');
      return { state: await skin_state(view.page), asked, errors: view.errors };
    } finally {
      await view.close();
    }
  }

  it('is the player library\'s own parse, and spares the first start the skin file', async () => {
    const shipped = await first_skin();
    // Without it the library parses the file itself.
    const refuse = "const f = window.fetch; window.fetch = (u, ...r) => (String(u).includes('VELMO-parse-') ? Promise.reject(new TypeError('refused')) : f(u, ...r));";
    const parsed = await first_skin([refuse]);
    assert.deepEqual(shipped.errors, []);
    assert.deepEqual(parsed.errors, []);
    assert.ok(shipped.asked.some((p) => /^\/assets\/VELMO-parse-\w+\.json$/.test(p)));
    assert.ok(!shipped.asked.some((p) => p.endsWith('.wsz')), 'the skin file is not downloaded');
    assert.ok(parsed.asked.some((p) => /^\/assets\/VELMO-\w+\.wsz$/.test(p)));
    assert.ok(Object.keys(parsed.state.images).length > 300);
    assert.deepEqual(Object.keys(shipped.state.images).sort(), Object.keys(parsed.state.images).sort());
    const differing = Object.keys(parsed.state.images).filter((name) => shipped.state.images[name] !== parsed.state.images[name]);
    assert.deepEqual(differing, [], 'every sprite has the same pixels');
    assert.deepEqual({ ...shipped.state, images: null }, { ...parsed.state, images: null });
  });
});
