// A skin change never shows the main window without its sprites: from the
// first frame the player draws, through a change of skin, every animation
// frame finds the pictures of the main window and of its play button ready
// to draw (decoded, so the frame shows them, not an empty box).
import assert from 'node:assert/strict';
import { after, describe, it } from 'node:test';

import { FAKE_MEDIA_SCRIPT } from './fake-media.js';
import { StandInBackEnd, close_browser, open_page, scaled } from './harness.js';

after(close_browser);

// Runs before the page: on every animation frame, for each watched element
// that exists, the picture its style draws is looked up the way the page's
// own drawing finds it. A new image element is complete at once only when
// the document holds the picture already; one that is not is a frame that
// draws the element without it.
const FRAME_WATCH = `(() => {
  const watched = { play: '#webamp .actions #play', main: '#webamp #main-window' };
  const record = { frames: 0, missing: [], urls: { play: [], main: [] } };
  window.__frame_watch = record;
  const ready = (url) => {
    const img = new Image();
    img.src = url;
    return img.complete && img.naturalWidth > 0;
  };
  const frame = () => {
    record.frames++;
    for (const [name, selector] of Object.entries(watched)) {
      const el = document.querySelector(selector);
      if (!el) continue;
      const url = /url\\("?([^")]+)"?\\)/.exec(getComputedStyle(el).backgroundImage)?.[1];
      if (!url) {
        record.missing.push(record.frames + ' ' + name + ' has no picture');
        continue;
      }
      const seen = record.urls[name];
      if (seen[seen.length - 1] !== url) seen.push(url);
      if (!ready(url)) record.missing.push(record.frames + ' ' + name + ' ' + url.slice(0, 40));
    }
    requestAnimationFrame(frame);
  };
  requestAnimationFrame(frame);
})();`;

const watch = (page) => page.evaluate(() => ({ ...window.__frame_watch }));

async function change_skin(page, value) {
  await page.evaluate((v) => {
    const select = document.querySelector('#bar select.skin');
    select.value = v;
    select.dispatchEvent(new Event('change'));
  }, value);
}

describe('a skin change', () => {
  for (const hd of [true, false]) {
    it(`keeps the main window's sprites on screen in every frame, HD ${hd ? 'on' : 'off'}`, async () => {
      const backend = new StandInBackEnd({
        settings: JSON.stringify({ v: 4, size: -1, hd }),
        answers: { list_skins: () => [] },
      });
      const view = await open_page(backend, { init: [FAKE_MEDIA_SCRIPT, FRAME_WATCH] });
      const { page } = view;
      try {
        await backend.wait_for('app_ready', () => true, 30000);
        await page.evaluate(() => window.__vel_test_page.then(() => true));
        // Settled on the base skin: the HD engine has written its output.
        await page.waitForFunction((hd) => document.body.classList.contains('hd') === hd &&
          document.documentElement.style.getPropertyValue('--c-hi') !== '', hd);
        const before = await watch(page);
        const base_play = before.urls.play.at(-1);

        await change_skin(page, 'vel:ember');
        // The new skin's play button is drawn and stays for a few frames.
        await page.waitForFunction((old) => {
          const urls = window.__frame_watch.urls.play;
          return urls.at(-1) !== old && document.body.classList.contains('velc') &&
            getComputedStyle(document.documentElement).getPropertyValue('--ac-00ff3c').trim() === '#ff6e00';
        }, base_play, { timeout: scaled(30000) });
        const changed_at = (await watch(page)).frames;
        await page.waitForFunction((n) => window.__frame_watch.frames > n + 10, changed_at);

        const after = await watch(page);
        assert.ok(after.frames > before.frames + 10, `${after.frames - before.frames} frames through the change`);
        assert.deepEqual(after.missing, [], 'frames that drew a sprite without its picture');
        assert.deepEqual(view.errors, []);
      } finally {
        await view.close();
      }
    });
  }
});
