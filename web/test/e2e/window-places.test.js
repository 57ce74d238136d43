// Where the player's windows stand: a saved layout comes back to the pixel
// in every size, a switch from Fill to a fixed size stacks the windows once
// at the stage's top left, apart and inside the stage, and a larger text size
// never makes the player smaller.
import assert from 'node:assert/strict';
import { after, describe, it } from 'node:test';

import { FAKE_MEDIA_SCRIPT } from './fake-media.js';
import { StandInBackEnd, close_browser, open_page, open_started_page } from './harness.js';

after(close_browser);

const SIZES = { Normal: -1, Sharp: 1, Double: 2, Triple: 3 };

const positions = (page) => page.evaluate(async () => {
  const { genWindows } = (await window.__vel_test_page).webamp.store.getState().windows;
  return Object.fromEntries(Object.entries(genWindows).filter(([, w]) => w.open).map(([id, w]) => [id, w.position]));
});

// The open windows' boxes on screen and the stage's, in page pixels.
const boxes = (page) => page.evaluate(() => {
  const box = (el) => {
    const r = el.getBoundingClientRect();
    return { left: r.left, top: r.top, right: r.right, bottom: r.bottom };
  };
  const found = {
    main: document.getElementById('main-window'),
    equalizer: document.getElementById('equalizer-window'),
    playlist: document.getElementById('playlist-window'),
    milkdrop: document.querySelector('#webamp .gen-window'),
  };
  const windows = {};
  for (const [id, el] of Object.entries(found)) if (el) windows[id] = box(el);
  return { stage: box(document.getElementById('stage')), windows };
});

async function choose_size(page, size) {
  await page.evaluate((v) => {
    const select = document.querySelector('#bar select.size');
    select.value = String(v);
    select.dispatchEvent(new Event('change'));
  }, size);
}

// Pairs of windows that cover the same pixels.
function overlapping(windows) {
  const ids = Object.keys(windows);
  return ids.flatMap((a) => ids.filter((b) => a < b
    && Math.min(windows[a].right, windows[b].right) - Math.max(windows[a].left, windows[b].left) > 1
    && Math.min(windows[a].bottom, windows[b].bottom) - Math.max(windows[a].top, windows[b].top) > 1).map((b) => [a, b]));
}

// Once the player is drawn at the size's zoom and two frames have passed.
async function settled(page, size) {
  await page.waitForFunction((z) => (document.getElementById('webamp').style.zoom || '1') === String(z), size === -1 ? 1 : size);
  await page.evaluate(() => new Promise((ok) => requestAnimationFrame(() => requestAnimationFrame(ok))));
}

describe('window places', () => {
  for (const [name, size] of Object.entries(SIZES)) {
    it(`come back from a saved layout to the pixel in ${name}`, async () => {
      const layout = {
        main: { position: { left: 0, top: 0 } },
        equalizer: { position: { left: 60, top: 120 } },
        playlist: { position: { left: 17, top: 3 }, closed: true },
        milkdrop: { position: { left: 275, top: 0 }, closed: true },
      };
      const { view, page } = await open_started_page({ size, libOpen: false, layout });
      try {
        assert.deepEqual(await positions(page), { main: { x: 0, y: 0 }, equalizer: { x: 60, y: 120 } });
        assert.deepEqual(view.errors, []);
      } finally {
        await view.close();
      }
    });
  }

  // A 1600 x 1000 stage alone, and the first start's library beside the
  // stage in a 1600 x 1000 window.
  for (const [what, settings, viewport] of [
    ['a 1600 x 1000 stage', { libOpen: false }, { width: 1600, height: 1000 + 30 }],
    ['the library beside the stage', {}, { width: 1600, height: 1000 }],
  ]) {
    it(`from Fill to Normal, Double and Triple on ${what}: stacked at the top left, apart, inside the stage; later moves stay`, async () => {
      const { view, page } = await open_started_page(settings);
      try {
        await page.setViewportSize(viewport);
        const fill = async () => {
          await choose_size(page, 0);
          // The fill layout puts the cover well beside the main window.
          await page.locator('#vel-art.on').waitFor();
        };
        await fill();
        for (const [name, size] of [['Normal', -1], ['Double', 2], ['Triple', 3]]) {
          await choose_size(page, size);
          await settled(page, size);
          const { stage, windows: w } = await boxes(page);
          const seen = `${name}: ${JSON.stringify({ stage, w })}`;
          const near = (a, b) => Math.abs(a - b) <= 1;
          for (const b of Object.values(w)) {
            assert.ok(b.left >= stage.left - 1 && b.top >= stage.top - 1 && b.right <= stage.right + 1 && b.bottom <= stage.bottom + 1, seen);
          }
          assert.ok(near(w.main.left, stage.left) && near(w.main.top, stage.top), seen);
          assert.ok(near(w.equalizer.left, stage.left) && near(w.equalizer.top, w.main.bottom), seen);
          if (size !== 3) {
            // Triple leaves no room for four windows on this stage.
            assert.ok(near(w.playlist.left, stage.left) && near(w.playlist.top, w.equalizer.bottom), seen);
            const right = near(w.milkdrop.left, Math.max(w.main.right, w.playlist.right)) && near(w.milkdrop.top, stage.top);
            const below = near(w.milkdrop.left, stage.left) && near(w.milkdrop.top, w.playlist.bottom);
            assert.ok(right || below, seen);
            assert.deepEqual(overlapping(w), [], seen);
          }
          await fill();
        }

        // Once out of Fill, the places are the user's: Normal to Double moves nothing.
        await choose_size(page, -1);
        await settled(page, -1);
        await page.evaluate(async () => {
          const { store } = (await window.__vel_test_page).webamp;
          store.dispatch({ type: 'UPDATE_WINDOW_POSITIONS', positions: { milkdrop: { x: 40, y: 30 } } });
        });
        const moved = await positions(page);
        await choose_size(page, 2);
        await settled(page, 2);
        assert.deepEqual(await positions(page), moved);
        assert.deepEqual(view.errors, []);
      } finally {
        await view.close();
      }
    });
  }
});

// The window's page zoom as the program's web view does it: the page is laid
// out in a viewport smaller by the text size and drawn larger by it, while
// devicePixelRatio stays 1.
const DPR_STAYS_1 = `Object.defineProperty(window, 'devicePixelRatio', { get: () => 1 });`;

async function page_at_text_size(k) {
  let zoom_to;
  const zoom_ready = new Promise((ok) => { zoom_to = ok; });
  const backend = new StandInBackEnd({
    settings: JSON.stringify({ v: 4, textSize: k }),
    answers: { text_zoom: async (args) => (await zoom_ready)(args.k) },
  });
  const view = await open_page(backend, { init: [FAKE_MEDIA_SCRIPT, DPR_STAYS_1] });
  const cdp = await view.page.context().newCDPSession(view.page);
  zoom_to((z) => cdp.send('Emulation.setDeviceMetricsOverride', {
    width: Math.round(1280 / z), height: Math.round(760 / z), deviceScaleFactor: z, mobile: false,
  }).then(() => null));
  await view.page.evaluate(() => window.__vel_test_page.then(() => true));
  return view;
}

// The windows' sizes in window pixels once the layout has settled after a
// resize of the page: unchanged over four looks 300 ms apart.
async function window_sizes(page, k) {
  await page.waitForFunction(() => document.getElementById('main-window')?.getBoundingClientRect().width > 0);
  await page.evaluate(() => dispatchEvent(new Event('resize')));
  const seen = [];
  for (;;) {
    const { windows } = await boxes(page);
    seen.push(JSON.stringify(Object.fromEntries(Object.entries(windows).map(([id, b]) =>
      [id, [(b.right - b.left) * k, (b.bottom - b.top) * k]]))));
    if (seen.length >= 4 && seen.slice(-4).every((t) => t === seen.at(-1))) return JSON.parse(seen.at(-1));
    await page.evaluate(() => new Promise((ok) => setTimeout(ok, 300)));
  }
}

describe('text size', () => {
  // The main window and the equalizer carry the player's scale; the
  // playlist and the visuals window share the stage's height under the top
  // bar, which grows with the text, so only their widths are compared.
  it('at 125 % leaves the player at least as large on screen as at 100 %', async () => {
    const sizes = {};
    for (const k of [1, 1.25]) {
      const view = await page_at_text_size(k);
      try {
        sizes[k] = await window_sizes(view.page, k);
        assert.deepEqual(view.errors, []);
      } finally {
        await view.close();
      }
    }
    for (const [id, [w, h]] of Object.entries(sizes[1])) {
      const [w2, h2] = sizes[1.25][id];
      const heights = id === 'main' || id === 'equalizer';
      assert.ok(w2 >= w - 0.5 && (!heights || h2 >= h - 0.5), `${id}: ${w} x ${h} at 100 %, ${w2} x ${h2} at 125 %`);
    }
  });
});
