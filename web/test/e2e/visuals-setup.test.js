import assert from 'node:assert/strict';
import { after, describe, it } from 'node:test';

import { FAKE_MEDIA_SCRIPT } from './fake-media.js';
import { StandInBackEnd, close_browser, open_page } from './harness.js';

after(close_browser);

const LINK_MS = 120;

// The visualizer's WebGL 2 context replaced by an inert one whose program
// links each hold the page's thread for a while, as a software GL driver's
// do. Each link is counted in window.__links.
const SLOW_LINKS = `
window.__links = 0;
(() => {
  const hold = (ms) => { const end = performance.now() + ms; while (performance.now() < end); };
  const made = () => ({});
  const answers = {
    linkProgram: () => { window.__links++; hold(${LINK_MS}); },
    getShaderPrecisionFormat: () => ({ precision: 23, rangeMin: 127, rangeMax: 127 }),
    getAttribLocation: () => 0,
    getExtension: () => null,
    getParameter: () => 0,
    getError: () => 0,
    checkFramebufferStatus: () => 0x8cd5,
    isContextLost: () => false,
  };
  const plain = HTMLCanvasElement.prototype.getContext;
  HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
    if (kind !== 'webgl2') return plain.call(this, kind, ...rest);
    const canvas = this;
    return new Proxy({}, {
      get(_, key) {
        if (key === 'canvas') return canvas;
        if (key === 'drawingBufferWidth') return canvas.width;
        if (key === 'drawingBufferHeight') return canvas.height;
        if (typeof key === 'string' && /^[A-Z0-9_]+$/.test(key)) return 0x1000;
        return answers[key] ?? made;
      },
    });
  };
})();
`;

describe('the visualizer\'s set-up', () => {
  it('links its programs one per task, so a click on play is answered before the set-up ends', async () => {
    const song = '/music/one.wav';
    const backend = new StandInBackEnd({
      settings: JSON.stringify({ v: 4, libOpen: false, playlist: [{ p: song, t: 'ONE' }] }),
      files: { [song]: Buffer.alloc(0) },
    });
    const view = await open_page(backend, { init: [FAKE_MEDIA_SCRIPT, SLOW_LINKS] });
    const { page } = view;
    try {
      await backend.wait_for('app_ready', undefined, 60000);
      await page.evaluate(() => window.__fake_media.engine.on('playing', () => {
        window.__playing_at ??= window.__links;
      }));
      await page.waitForFunction(() => window.__links >= 2, null, { polling: 50, timeout: 60000 });
      const box = await page.locator('#webamp #main-window #play').boundingBox();
      const clicked_at = await page.evaluate(() => window.__links);
      await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
      await page.waitForFunction(() => window.__playing_at != null, null, { polling: 50, timeout: 60000 });

      const { args } = await backend.wait_for('diag_log', (a) => /visuals: set up in/.test(a.text), 60000);
      const steps = Number(/then (\d+) steps/.exec(args.text)[1]);
      const playing_at = await page.evaluate(() => window.__playing_at);
      // Over forty programs are linked as it sets up.
      assert.ok(steps >= 40, args.text);
      assert.ok(clicked_at < 30, `clicked after ${clicked_at} programs were linked`);
      assert.ok(playing_at - clicked_at <= 3, `playing came ${playing_at - clicked_at} programs after the click`);
      assert.deepEqual(view.errors, []);
    } finally {
      await view.close();
    }
  });
});
