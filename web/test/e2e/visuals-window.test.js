import assert from 'node:assert/strict';
import { after, describe, it } from 'node:test';

import { FAKE_MEDIA_SCRIPT } from './fake-media.js';
import { StandInBackEnd, close_browser, open_page, scaled } from './harness.js';

after(close_browser);

// The visuals code the page loads on demand, replaced by a visualizer that
// draws nothing; making it takes `setup_ms` (over half a second is how long
// a software renderer takes), and each frame of preset `slow_preset` takes
// 300 ms. The preset packs are not read, so the player takes this code's 25
// presets.
const stand_in_visuals = (setup_ms = 0, slow_preset = -1) => `
const hold = (ms) => { const end = performance.now() + ms; while (performance.now() < end); };
export const butterchurn = {
  createVisualizer() {
    hold(${setup_ms});
    let preset = null;
    return {
      connectAudio() {}, launchSongTitleAnim() {}, setRendererSize() {},
      loadPreset(p) { preset = p; },
      render() { if (preset?.i === ${slow_preset}) hold(300); },
    };
  },
};
export function base_presets() {
  return Array.from({ length: 25 }, (_, i) => ({ name: 'preset ' + i, butterchurnPresetObject: { i } }));
}
`;

const SONG = '/music/tone.wav';

// `held`: the stalls stored by preset name (their times, ms since the epoch).
async function visuals_page({ setup_ms = 0, slow_preset = -1, held = {} } = {}) {
  const backend = new StandInBackEnd({
    settings: JSON.stringify({ v: 4, libOpen: false, playlist: [{ p: SONG, t: 'TONE' }] }),
    files: { [SONG]: Buffer.alloc(0) },
  });
  const view = await open_page(backend, {
    init: [FAKE_MEDIA_SCRIPT, `localStorage.setItem('vel.heldPresets', ${JSON.stringify(JSON.stringify(held))})`],
    scripts: {
      '**/visuals-code-*.js': stand_in_visuals(setup_ms, slow_preset),
      '**/presets-worker-*.js': 'throw new Error("no packs here")',
    },
  });
  const { page } = view;
  await backend.wait_for('app_ready');
  await page.evaluate(async () => { window.__player = (await window.__vel_test_page).webamp; });
  await page.waitForFunction(() => window.__player.store.getState().milkdrop.currentPresetIndex != null,
    null, { polling: 100, timeout: scaled(30000) });
  return { backend, view, page };
}

const milkdrop = (page) => page.evaluate(() => {
  const m = window.__player.store.getState().milkdrop;
  return { index: m.currentPresetIndex, requests: m.presetHistory.length, overlay: m.overlay };
});
const status = (page) => page.evaluate(() => window.__player.store.getState().media.status);

describe('the visuals window', () => {
  it('offers next, random and the list of presets on a right-click, and Escape closes the menu', async () => {
    const { view, page } = await visuals_page();
    const win = page.locator('#webamp .gen-window canvas');
    const menu = page.locator('.vel-eject');
    const item = (text) => menu.locator('.item', { hasText: text });
    try {
      await win.click({ button: 'right' });
      assert.deepEqual(await menu.locator('.item').allTextContents(),
        ['Next preset', 'Random preset', 'Presets...', 'Full screen', 'Close']);
      assert.equal(await page.locator('#webamp-context-menu').count(), 0, 'not the player\'s own menu');
      await page.keyboard.press('Escape');
      assert.equal(await menu.count(), 0);

      const cases = [
        ['Next preset', (before, after) => after === (before + 1) % 25],
        ['Random preset', (before, after) => after !== before],
      ];
      for (const [text, moved] of cases) {
        const before = (await milkdrop(page)).index;
        await win.click({ button: 'right' });
        await item(text).click();
        const after = (await milkdrop(page)).index;
        assert.ok(moved(before, after), `${text}: ${before} -> ${after}`);
      }

      await win.click({ button: 'right' });
      await item('Presets...').click();
      const list = page.locator('.vel-presets .item');
      assert.equal(await list.count(), 25);
      const { index } = await milkdrop(page);
      assert.deepEqual(await page.locator('.vel-presets .item.on').allTextContents(), [`preset ${index}`]);
      const pick = index === 7 ? 8 : 7;
      await list.filter({ hasText: new RegExp(`^preset ${pick}$`) }).click();
      assert.equal((await milkdrop(page)).index, pick);
      assert.equal(await menu.count(), 0);

      await win.click({ button: 'right' });
      await item('Close').click();
      assert.equal(await page.locator('#webamp .gen-window').count(), 0);
      assert.deepEqual(view.errors, []);
    } finally {
      await view.close();
    }
  });

  it('draws its picture over the whole of its inside, in Fill and in Normal', async () => {
    const { view, page } = await visuals_page();
    try {
      const inside = () => page.evaluate(() => {
        const box = (el) => {
          const r = el.getBoundingClientRect();
          return [r.left, r.top, r.right, r.bottom].map(Math.round);
        };
        const win = document.querySelector('#webamp .gen-window');
        return { middle: box(win.querySelector('.gen-middle-center')), canvas: box(win.querySelector('canvas:not(.code-rain)')) };
      });
      await page.locator('#vel-art.on').waitFor();
      const filled = await inside();
      assert.deepEqual(filled.canvas, filled.middle);
      await page.evaluate(() => {
        const select = document.querySelector('#bar select.size');
        select.value = '-1';
        select.dispatchEvent(new Event('change'));
      });
      await page.waitForFunction(() => !document.getElementById('webamp').style.zoom);
      const normal = await inside();
      assert.deepEqual(normal.canvas, normal.middle);
      assert.deepEqual(view.errors, []);
    } finally {
      await view.close();
    }
  });

  it('keeps the keys pressed in it: Space changes the preset without pausing, L opens the preset list', async () => {
    const { backend, view, page } = await visuals_page();
    try {
      await page.locator('#webamp #main-window #play').click();
      await page.waitForFunction(() => window.__player.store.getState().media.status === 'PLAYING', null, { polling: 100 });
      await page.locator('#webamp .gen-window canvas').click();
      const before = await milkdrop(page);
      await page.keyboard.press('Space');
      await page.waitForFunction((n) => window.__player.store.getState().milkdrop.presetHistory.length > n,
        before.requests, { polling: 100, timeout: scaled(10000) });
      await page.keyboard.press('l');
      await page.waitForFunction(() => window.__player.store.getState().milkdrop.overlay, null, { polling: 100, timeout: scaled(10000) });
      await page.keyboard.press('Escape');
      await page.waitForFunction(() => !window.__player.store.getState().milkdrop.overlay, null, { polling: 100, timeout: scaled(10000) });
      assert.equal(await status(page), 'PLAYING');
      assert.deepEqual(await page.evaluate(() => window.__fake_media.calls.filter(([name]) => name === 'pause')), []);
      assert.ok(!backend.names().includes('pick_files'), 'no file chooser');

      // Once another player window is in front, Space is the player's again.
      await page.locator('#webamp #main-window').click({ position: { x: 20, y: 60 } });
      await page.keyboard.press('Space');
      await page.waitForFunction(() => window.__player.store.getState().media.status !== 'PLAYING', null, { polling: 100, timeout: scaled(10000) });
      assert.deepEqual(view.errors, []);
    } finally {
      await view.close();
    }
  });

  it('keeps a preset picked from the list on software drawing, drawn smaller while its frames run long', async () => {
    const { backend, view, page } = await visuals_page({ setup_ms: 700, slow_preset: 7 });
    try {
      await backend.wait_for('diag_log', (a) => /visuals: set up in .* starts at 50 %/.test(a.text), 30000);
      await page.locator('#webamp #main-window #play').click();
      const win = page.locator('#webamp .gen-window canvas');
      const item = (text) => page.locator('.vel-eject .item', { hasText: text });
      if ((await milkdrop(page)).index === 7) {
        await win.click({ button: 'right' });
        await item('Next preset').click();
      }
      await win.click({ button: 'right' });
      await item('Presets...').click();
      await page.locator('.vel-presets .item').filter({ hasText: /^preset 7$/ }).click();
      const { args } = await backend.wait_for('diag_log', (a) => /picked preset draws slowly|another takes its place/.test(a.text), 60000);
      assert.match(args.text, /a picked preset draws slowly here; it stays, drawn at 25 % of its size \("preset 7"\)/);
      assert.equal((await milkdrop(page)).index, 7);
      assert.deepEqual(view.errors, []);
    } finally {
      await view.close();
    }
  });

  it('refuses a preset that held the page on this computer, greyed in the list, with a notice naming it', async () => {
    const { view, page } = await visuals_page({ held: { 'preset 9': [Date.now() - 60000, Date.now()] } });
    try {
      const { index } = await milkdrop(page);
      await page.locator('#webamp .gen-window canvas').click({ button: 'right' });
      await page.locator('.vel-eject .item', { hasText: 'Presets...' }).click();
      const held = page.locator('.vel-presets .item', { hasText: /^preset 9$/ });
      assert.match(await held.getAttribute('class'), /\bdisabled\b/);
      await held.click();
      await page.locator('#vel-notice.on', { hasText: '"preset 9"' }).waitFor({ timeout: scaled(10000) });
      assert.equal((await milkdrop(page)).index, index);
      assert.deepEqual(view.errors, []);
    } finally {
      await view.close();
    }
  });

  it('changes its preset by itself on software drawing', async () => {
    const { backend, view, page } = await visuals_page({ setup_ms: 700 });
    try {
      const { args } = await backend.wait_for('diag_log', (a) => /visuals: set up in/.test(a.text), 30000);
      assert.match(args.text, /starts at 50 %/, 'the software path');
      await page.locator('#webamp #main-window #play').click();
      const { requests } = await milkdrop(page);
      await page.waitForFunction((n) => window.__player.store.getState().milkdrop.presetHistory.length > n,
        requests, { polling: 500, timeout: scaled(60000) });
      assert.deepEqual(view.errors, []);
    } finally {
      await view.close();
    }
  });
});
