// The cost of one backdrop frame per scene on a 1280 x 760 stage, in the
// built main page in Debian's Chromium (software drawing, as on a machine
// without GPU drivers): the mean of 40 frames after 5 unmeasured ones (the
// page's clock is too coarse for a single cheap frame),
// beside a bare reference, a frame that only fills the scene's canvas once.
// A benchmark: it prints figures and fails only when it cannot measure.
//
//   node bench/web/backdrop.mjs        (the built pages in build/web, or VELMO_WEB_OUT)

import { FAKE_MEDIA_SCRIPT } from '../../web/test/e2e/fake-media.js';
import { StandInBackEnd, close_browser, open_page } from '../../web/test/e2e/harness.js';

const FRAMES = 40;
const WARM_UP = 5;

const backend = new StandInBackEnd({ settings: JSON.stringify({ v: 4, backdrop: 'off' }) });
const view = await open_page(backend, { init: [FAKE_MEDIA_SCRIPT] });
try {
  await backend.wait_for('app_ready', () => true, 60000);
  const rows = await view.page.evaluate(async ({ frames, warm_up }) => {
    const page = await window.__vel_test_page;
    const Scene = page.backdrop.constructor;
    const stage = document.createElement('div');
    stage.style.cssText = 'position:fixed;left:0;top:0;width:1280px;height:760px';
    document.body.appendChild(stage);
    const scene = new Scene(stage, () => null, () => true);
    // A frame counts until its pixels can be read back.
    const timed = (draw) => {
      const ctx = scene.canvas.getContext('2d');
      const frame = () => {
        draw();
        ctx.getImageData(0, 0, 1, 1);
      };
      for (let i = 0; i < warm_up; i++) frame();
      const start = performance.now();
      for (let i = 0; i < frames; i++) frame();
      return (performance.now() - start) / frames;
    };
    const out = [];
    for (const mode of ['aurora', 'stars', 'clouds', 'water']) {
      scene.setMode(mode);
      cancelAnimationFrame(scene.request);
      scene.request = null;
      const ms = timed(() => scene.step(0.032));
      const { width, height } = scene.canvas;
      const ctx = scene.canvas.getContext('2d');
      const bare = timed(() => {
        ctx.fillStyle = '#123';
        ctx.fillRect(0, 0, width, height);
      });
      out.push({ mode, size: `${width}x${height}`, ms, bare });
    }
    return out;
  }, { frames: FRAMES, warm_up: WARM_UP });
  console.log('Backdrop, one frame per scene on a 1280x760 stage (mean of 40 frames)');
  console.log('scene    canvas     frame ms   bare fill ms');
  for (const r of rows) {
    console.log(`${r.mode.padEnd(8)} ${r.size.padEnd(10)} ${r.ms.toFixed(2).padStart(8)}   ${r.bare.toFixed(3).padStart(12)}`);
  }
  if (view.outside.length) throw new Error(`requests left loopback: ${view.outside.join(', ')}`);
} finally {
  await view.close();
  await close_browser();
}
