import assert from 'node:assert/strict';
import { after, describe, it } from 'node:test';

import { FAKE_MEDIA_SCRIPT } from './fake-media.js';
import { StandInBackEnd, close_browser, open_page } from './harness.js';

after(close_browser);

const FULL_COST_MS = 300;

// The visuals code the page loads on demand, replaced by a visualizer whose
// frames hold the page's thread: 300 ms at the visuals window's full size,
// less in proportion to the area at a lowered size. It counts its frames and
// keeps the sizes it is given and its canvas's size in window.__slow_vis.
const SLOW_VISUALS = `
const record = (window.__slow_vis = { frames: 0, created: null, size: null, full: null, playing_at: [] });
const hold = (ms) => { const end = performance.now() + ms; while (performance.now() < end); };
export const butterchurn = {
  createVisualizer(_audio, canvas, opts) {
    record.created = [opts.width, opts.height];
    record.size = [opts.width, opts.height];
    return {
      connectAudio() {},
      launchSongTitleAnim() {},
      loadPreset() {},
      setRendererSize(w, h) { record.size = [w, h]; },
      render() {
        record.frames++;
        record.full = [canvas.width, canvas.height];
        hold(${FULL_COST_MS} * record.size[0] * record.size[1] / (canvas.width * canvas.height));
      },
    };
  },
};
export function base_presets() {
  return Array.from({ length: 25 }, (_, i) => ({ name: 'slow ' + i, butterchurnPresetObject: { i } }));
}
`;

const frames = (page) => page.evaluate(() => window.__slow_vis.frames);
const centre = async (locator) => {
  const box = await locator.boundingBox();
  return [box.x + box.width / 2, box.y + box.height / 2];
};

describe('a visualizer with slow frames', () => {
  it('leaves a click on play and the top bar\'s menu within a few frames and lowers its drawing size', async () => {
    const song = '/music/one.wav';
    const backend = new StandInBackEnd({
      settings: JSON.stringify({ v: 4, libOpen: false, playlist: [{ p: song, t: 'ONE' }] }),
      files: { [song]: Buffer.alloc(0) },
    });
    const view = await open_page(backend, {
      init: [FAKE_MEDIA_SCRIPT],
      scripts: { '**/visuals-code-*.js': SLOW_VISUALS },
    });
    const { page } = view;
    try {
      await backend.wait_for('app_ready');
      await page.evaluate(() => window.__vel_test_page.then(() => true));
      await page.waitForFunction(() => window.__slow_vis?.created, null, { polling: 100, timeout: 20000 });
      const play = await centre(page.locator('#webamp #main-window #play'));
      const menu_button = await centre(page.locator('#bar .amenu-btn').first());

      await page.mouse.click(...play);
      await page.waitForFunction(() => window.__slow_vis.frames >= 3, null, { polling: 100, timeout: 30000 });
      await page.evaluate(() => window.__fake_media.engine.on('playing', () => {
        window.__slow_vis.playing_at.push(window.__slow_vis.frames);
      }));

      // Pressed while the frames run: each is handled within a few frames.
      let before = await frames(page);
      await page.mouse.click(...play);
      await page.waitForFunction(() => window.__slow_vis.playing_at.length > 0, null, { polling: 100, timeout: 60000 });
      const playing_at = await page.evaluate(() => window.__slow_vis.playing_at[0]);
      assert.ok(playing_at - before <= 3, `playing came ${playing_at - before} frames after the click`);

      await page.evaluate(() => {
        const bar = document.getElementById('bar');
        new MutationObserver((_, observer) => {
          if (!bar.querySelector('.amenu.open')) return;
          window.__slow_vis.menu_at = window.__slow_vis.frames;
          observer.disconnect();
        }).observe(bar, { subtree: true, attributes: true, attributeFilter: ['class'] });
      });
      before = await frames(page);
      await page.mouse.click(...menu_button);
      await page.waitForFunction(() => window.__slow_vis.menu_at != null, null, { polling: 100, timeout: 60000 });
      const opened = await page.evaluate(() => window.__slow_vis.menu_at);
      assert.ok(opened - before <= 3, `the menu opened ${opened - before} frames after the click`);

      await page.waitForFunction(() => window.__slow_vis.frames >= 15, null, { polling: 100, timeout: 120000 });
      const { created, size, full } = await page.evaluate(() => window.__slow_vis);
      assert.ok(size[0] * size[1] < created[0] * created[1], `the size went down from ${created} to ${size}`);
      const cost = (FULL_COST_MS * size[0] * size[1]) / (full[0] * full[1]);
      assert.ok(cost <= 100, `a frame at ${size} costs ${cost.toFixed(0)} ms`);
      assert.deepEqual(view.errors, []);
    } finally {
      await view.close();
    }
  });
});
