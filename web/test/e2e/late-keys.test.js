import assert from 'node:assert/strict';
import { after, describe, it } from 'node:test';

import { FAKE_MEDIA_SCRIPT } from './fake-media.js';
import { StandInBackEnd, close_browser, open_page } from './harness.js';

after(close_browser);

const ROWS = Array.from({ length: 20 }, (_, i) => ({
  p: `/music/Song ${i}.wav`, t: `Song ${i}`, a: 'Band', al: 'Album', g: 'Rock', b: 120, k: '8A', d: 60, ad: 1700000000, h: false, f: '', y: 2001,
}));

// The library page with a song in the playlist, the smart-view dialog open
// and its name field emptied.
async function open_dialog() {
  const backend = new StandInBackEnd({
    settings: JSON.stringify({ v: 4, playlist: [{ p: ROWS[0].p, t: ROWS[0].t }] }),
    files: { [ROWS[0].p]: Buffer.alloc(0) },
    answers: {
      library: () => ({ found: true, db: 'own', root: '', otf: '', error: '', tracks: ROWS, server: '', offline: '', schema: 0, dead: 0 }),
      plays: () => [],
      pl_list: () => [],
      own_state: () => ({ running: false, done: 0, total: 0, last: '' }),
    },
  });
  const view = await open_page(backend, { init: [FAKE_MEDIA_SCRIPT] });
  await backend.wait_for('app_ready', () => true, 30000);
  const page = view.page;
  await page.evaluate(() => window.__vel_test_page.then(() => true));
  await page.locator('#lib .lb-row').first().waitFor();
  await page.locator('#lib .lb-new-smart').click();
  const dialog = page.locator('#lib .sv-dlg');
  await dialog.waitFor();
  await dialog.locator('[data-field="name"]').fill('');
  return { view, page, dialog, cdp: await page.context().newCDPSession(page) };
}

// Holds the page's main thread for `ms` from its next task: what arrives
// meanwhile waits in the browser's queues.
const hold_page = (page, ms) => page.evaluate((n) => {
  setTimeout(() => {
    const end = performance.now() + n;
    while (performance.now() < end);
  }, 0);
}, ms);

// Input as the web view hands it over after a busy spell: each event keeps
// the time it was made (seconds), but a press may come ahead of keys typed
// before it. `events` are sent in the order given, without waiting.
function deliver(cdp, events) {
  return Promise.all(events.flatMap((e) => {
    if (e.type === 'press') {
      const at = { x: e.x, y: e.y, button: 'left', clickCount: 1, timestamp: e.at };
      return [
        cdp.send('Input.dispatchMouseEvent', { type: 'mousePressed', ...at }),
        cdp.send('Input.dispatchMouseEvent', { type: 'mouseReleased', ...at }),
      ];
    }
    return [...e.text].flatMap((ch, i) => {
      const key = { key: ch, code: ch === ' ' ? 'Space' : '', timestamp: e.at + i * 0.01 };
      return [
        cdp.send('Input.dispatchKeyEvent', { type: 'keyDown', text: ch, ...key }),
        cdp.send('Input.dispatchKeyEvent', { type: 'keyUp', ...key }),
      ];
    });
  }));
}

async function centre(locator) {
  const box = await locator.boundingBox();
  return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
}

const status = (page) => page.evaluate(async () => (await window.__vel_test_page).webamp.store.getState().media.status);

describe('keys that arrive late', () => {
  it('land in the field that had the focus when they were typed, whatever was pressed since', async () => {
    const { view, page, dialog, cdp } = await open_dialog();
    try {
      const field = (name) => dialog.locator(`[data-field="${name}"]`);
      const t = Date.now() / 1000;
      await hold_page(page, 800);
      await deliver(cdp, [
        { type: 'press', ...(await centre(field('artist'))), at: t + 0.3 },
        { type: 'press', ...(await centre(field('bpmMin'))), at: t + 0.6 },
        { type: 'keys', text: 'Slow and', at: t },
        { type: 'keys', text: 'Rock', at: t + 0.4 },
        { type: 'keys', text: '60', at: t + 0.7 },
      ]);
      assert.deepEqual(
        [await field('name').inputValue(), await field('artist').inputValue(), await field('bpmMin').inputValue()],
        ['Slow and', 'Rock', '60'],
      );
    } finally {
      await view.close();
    }
  });

  it('typed into a field never act as player keys, even when the dialog was closed before they came', async () => {
    const { view, page, dialog, cdp } = await open_dialog();
    try {
      const before = await status(page);
      const cancel = await centre(dialog.getByRole('button', { name: 'Cancel' }));
      const t = Date.now() / 1000;
      await hold_page(page, 800);
      await deliver(cdp, [{ type: 'press', ...cancel, at: t + 0.3 }, { type: 'keys', text: ' x', at: t }]);
      await dialog.waitFor({ state: 'detached' });
      assert.equal(await status(page), before, 'Space and X did not play');

      // Keys typed after the press are the page's own again.
      await page.keyboard.press('x');
      await page.waitForFunction(async () => (await window.__vel_test_page).webamp.store.getState().media.status === 'PLAYING');
    } finally {
      await view.close();
    }
  });
});
