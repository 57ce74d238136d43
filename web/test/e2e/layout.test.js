// Mini mode in the page with the real player: it never shows an empty
// window, and leaving it puts every window back where the full layout had
// it, also when the page started again in mini mode.
import assert from 'node:assert/strict';
import { after, describe, it } from 'node:test';

import { FAKE_MEDIA_SCRIPT } from './fake-media.js';
import { QUIET_VISUALS, StandInBackEnd, close_browser, open_page, wait_until } from './harness.js';

after(close_browser);

// A stack that already fits the own skin's heights, so nothing snaps.
const STACKED = {
  main: { position: { left: 0, top: 0 } },
  equalizer: { position: { left: 0, top: 109 } },
  playlist: { position: { left: 0, top: 196 } },
  milkdrop: { position: { left: 275, top: 0 }, closed: true },
};
const ALL_CLOSED = Object.fromEntries(Object.entries(STACKED).map(([id, w]) => [id, { ...w, closed: true }]));

async function layout_page(settings) {
  const backend = new StandInBackEnd({
    settings: JSON.stringify({ v: 4, ...settings }),
    answers: { set_mini: () => null, start_drag: () => null },
  });
  const view = await open_page(backend, { init: [FAKE_MEDIA_SCRIPT] });
  await started(view.page);
  return { backend, view, page: view.page };
}

const started = (page) => page.evaluate(() => window.__vel_test_page.then(() => true));
const windows = (page) => page.evaluate(async () => {
  const { genWindows } = (await window.__vel_test_page).webamp.store.getState().windows;
  return Object.fromEntries(Object.entries(genWindows).map(([id, w]) => [id, { open: w.open, ...w.position }]));
});
const in_mini = (page) => page.evaluate(() => document.body.classList.contains('mini'));

describe('mini mode', () => {
  it('opens the main window when every window is closed', async () => {
    const { backend, view, page } = await layout_page({ size: -1, layout: ALL_CLOSED });
    try {
      assert.equal((await windows(page)).main.open, false);
      await page.locator('#bar button.mini').click();
      await page.waitForFunction(async () =>
        (await window.__vel_test_page).webamp.store.getState().windows.genWindows.main.open);
      const fit = await backend.wait_for('set_mini', (a) => a.on === true && a.width > 0);
      // The cover well, as high as the main window, stands beside it.
      assert.deepEqual({ width: fit.args.width, height: fit.args.height }, { width: 275 + 109, height: 109 + 14 });
      assert.ok(await in_mini(page));
      assert.deepEqual(view.errors, []);
    } finally {
      await view.close();
    }
  });

  it('docks the library under the player: the window grows by its height, the stage keeps the player\'s', async () => {
    const { backend, view, page } = await layout_page({ size: -1, layout: STACKED, miniLibH: 250 });
    try {
      await page.locator('#bar button.mini').click();
      const alone = await backend.wait_for('set_mini', (a) => a.on === true && a.width > 0);
      await page.locator('#ministrip button.lib').click();
      const docked = await backend.wait_for('set_mini', (a) => a.on === true && a.height > alone.args.height);
      assert.deepEqual(docked.args, { on: true, width: alone.args.width, height: alone.args.height + 250 });
      assert.equal(await page.evaluate(() => document.getElementById('stage').style.height), `${alone.args.height - 14}px`);
      assert.ok(await page.evaluate(() => document.body.classList.contains('minilib')));
      assert.ok(await page.locator('#ministrip button.lib.on').isVisible());
    } finally {
      await view.close();
    }
  });

  it('gives every window its place back in Normal, also after starting again in mini mode', async () => {
    const { backend, view, page } = await layout_page({ size: -1, layout: STACKED });
    try {
      const full = await windows(page);
      await page.locator('#bar button.mini').click();
      await backend.wait_for('set_mini', (a) => a.on === true);
      await page.waitForFunction(async () =>
        (await window.__vel_test_page).webamp.store.getState().windows.genWindows.main.position.x === 0);
      assert.notDeepEqual(await windows(page), full, 'mini mode stacks the windows at the corner');

      await page.locator('#ministrip button.full').click();
      assert.deepEqual(await windows(page), full);
      assert.ok(!(await in_mini(page)));
      await backend.wait_for('set_mini', (a) => a.on === false);

      await page.keyboard.press('Alt+m');
      await page.waitForFunction(() => document.body.classList.contains('mini'));
      await backend.wait_for('save_settings', (a) => JSON.parse(a.data).mini === true, 6000);
      await page.reload();
      await started(page);
      await page.waitForFunction(() => document.body.classList.contains('mini'));
      await page.keyboard.press('Alt+m');
      assert.deepEqual(await windows(page), full);
      assert.deepEqual(view.errors, []);
    } finally {
      await view.close();
    }
  });
});

describe('the cover well', () => {
  // The boxes on screen of the open windows and of the well when it shows.
  const boxes = (page) => page.evaluate(() => {
    const box = (sel) => {
      const el = document.querySelector(sel);
      if (!el || el.offsetParent === null) return null;
      const r = el.getBoundingClientRect();
      return { left: r.left, top: r.top, right: r.right, bottom: r.bottom };
    };
    const well = document.getElementById('vel-art');
    return {
      main: box('#webamp #main-window'),
      equalizer: box('#webamp #equalizer-window'),
      playlist: box('#webamp #playlist-window'),
      well: well?.classList.contains('on') ? box('#vel-art') : null,
    };
  });
  const overlap = (a, b) => Math.min(a.right, b.right) - Math.max(a.left, b.left) > 1 && Math.min(a.bottom, b.bottom) - Math.max(a.top, b.top) > 1;
  const near = (a, b) => Math.abs(a - b) <= 1.5;

  // In Fill the well squares up beside the main window and the equalizer at
  // their drawn size; the sizes of whole skin pixels have no well, so the
  // well never stays on at the place and size of another layout.
  it('takes its place and size from the size the player is drawn at', async () => {
    const { view, page } = await layout_page({ size: 0, layout: STACKED });
    try {
      const beside_player = async () => {
        const b = await boxes(page);
        return !!b.well && near(b.well.left, b.main.right) && near(b.well.top, b.main.top) &&
          near(b.well.bottom, b.equalizer.bottom) && !overlap(b.well, b.playlist);
      };
      await page.waitForFunction(() => document.getElementById('vel-art')?.classList.contains('on'));
      assert.ok(await beside_player(), `in Fill beside the main window: ${JSON.stringify(await boxes(page))}`);

      // The top bar's SIZE select, as its drawn list sets it.
      const choose_size = (value) => page.evaluate((v) => {
        const select = document.querySelector('#bar select.size');
        select.value = v;
        select.dispatchEvent(new Event('change', { bubbles: true }));
      }, value);
      for (const [name, value] of [['Normal', '-1'], ['Double', '2'], ['Triple', '3']]) {
        await choose_size(value);
        await page.waitForFunction((z) => document.getElementById('webamp').style.zoom === z, value === '-1' ? '' : value);
        const b = await boxes(page);
        assert.equal(b.well, null, `no well in ${name}: ${JSON.stringify(b)}`);
      }

      // Fill again lays the windows out in a moment.
      await choose_size('0');
      await wait_until(beside_player, 10000, 'Fill layout beside the main window')
        .catch(async (e) => assert.fail(`${e.message}: ${JSON.stringify(await boxes(page))}`));
      assert.deepEqual(view.errors, []);
    } finally {
      await view.close();
    }
  });
});

describe('zoom', () => {
  it('draws the zoomed visuals smoothly with HD off, while the skin keeps its sharp pixels', async () => {
    const backend = new StandInBackEnd({
      settings: JSON.stringify({ v: 4, size: 2, hd: false, layout: { ...STACKED, milkdrop: { position: { left: 275, top: 0 } } } }),
    });
    const view = await open_page(backend, { init: [FAKE_MEDIA_SCRIPT], scripts: { '**/visuals-code-*.js': QUIET_VISUALS } });
    try {
      const { page } = view;
      await started(page);
      await page.waitForSelector('#webamp .gen-window canvas', { state: 'attached' });
      const looks = await page.evaluate(() => ({
        zoomed: document.body.classList.contains('zoomed'),
        hd: document.body.classList.contains('hd'),
        visuals: getComputedStyle(document.querySelector('#webamp .gen-window canvas')).imageRendering,
        skin: getComputedStyle(document.querySelector('#webamp #main-window')).imageRendering,
      }));
      assert.deepEqual(looks, { zoomed: true, hd: false, visuals: 'auto', skin: 'pixelated' });
      assert.deepEqual(view.errors, []);
    } finally {
      await view.close();
    }
  });
});
