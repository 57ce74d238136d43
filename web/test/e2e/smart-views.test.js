import assert from 'node:assert/strict';
import { after, describe, it } from 'node:test';

import { FAKE_MEDIA_SCRIPT } from './fake-media.js';
import { StandInBackEnd, close_browser, open_page } from './harness.js';

after(close_browser);

const GENRES = ['Deep House', 'Acid House', 'Techno', 'Rock'];
// 350 songs never played, so Rediscover shows its limit of 300.
const ROWS = Array.from({ length: 350 }, (_, i) => ({
  p: `/music/${i % 20} band/Song ${i}.mp3`, t: `Song ${i}`, a: `${i % 20} band`, al: 'Album', g: GENRES[i % 4],
  b: 120, k: '8A', d: 60, ad: 1700000000, h: false, f: '', y: 2001,
}));

async function open_library({ clock = false } = {}) {
  const backend = new StandInBackEnd({
    settings: JSON.stringify({ v: 4 }),
    answers: {
      library: () => ({ found: true, db: 'own', root: '', otf: '', error: '', tracks: ROWS, server: '', offline: '', schema: 0, dead: 0 }),
      plays: () => [],
      pl_list: () => [],
      own_state: () => ({ running: false, done: 0, total: 0, last: '' }),
    },
  });
  const view = await open_page(backend, { init: [FAKE_MEDIA_SCRIPT], clock });
  await backend.wait_for('app_ready', () => true, 30000);
  await view.page.locator('#lib .lb-row').first().waitFor();
  return { backend, view, page: view.page };
}

const playlist_length = (page) => page.evaluate(async () => (await window.__vel_test_page).webamp.store.getState().playlist.trackOrder.length);
const node = (page, id) => page.locator(`#lib .lb-tree [data-node="${id}"]`);
const titles = (page) => page.locator('#lib .lb-row .c-t').evaluateAll((cells) => cells.slice(0, 30).map((c) => c.textContent));

// The stored settings once a save holds what `test` looks for.
async function saved_views(backend, test) {
  const call = await backend.wait_for('save_settings', ({ data }) => test(JSON.parse(data).smartViews), 20000);
  return JSON.parse(call.args.data).smartViews;
}

describe('Random button', () => {
  it('adds at a click, opens the count menu after a 450 ms hold or at a right click, and keeps the count chosen', async () => {
    const { view, page } = await open_library({ clock: true });
    try {
      await page.clock.pauseAt(await page.evaluate(() => Date.now() + 60000));
      const random = page.locator('#lib .lb-random');
      const menu = page.locator('.lb-rnd-menu');
      assert.equal(await random.textContent(), 'Random 20 ⚃');

      await random.click();
      await page.waitForFunction(async () => (await window.__vel_test_page).webamp.store.getState().playlist.trackOrder.length >= 20);
      assert.equal(await menu.count(), 0, 'a click adds without the menu');
      const before = await playlist_length(page);

      const box = await random.boundingBox();
      await page.mouse.move(box.x + 5, box.y + 5);
      await page.mouse.down();
      await page.clock.runFor(300);
      assert.equal(await menu.count(), 0, 'not before 450 ms');
      await page.clock.runFor(200);
      await menu.waitFor();
      assert.deepEqual(await menu.locator('button').allTextContents(), ['10', '20', '50']);
      assert.equal(await menu.locator('button.on').textContent(), '20');
      const fifty = await menu.locator('button', { hasText: '50' }).boundingBox();
      assert.ok(fifty.y + fifty.height <= box.y - 3 + 0.5, 'above the button');
      await page.mouse.move(fifty.x + 10, fifty.y + 10);
      await page.mouse.up();
      await page.waitForFunction((n) => window.__vel_test_page.then((p) => p.webamp.store.getState().playlist.trackOrder.length === n), before + 50);
      assert.equal(await menu.count(), 0);
      assert.equal(await random.textContent(), 'Random 50 ⚅');
      assert.equal(await page.evaluate(() => localStorage.getItem('vel.rndN')), '50');

      await random.click({ button: 'right' });
      await menu.waitFor();
      assert.equal(await menu.locator('button.on').textContent(), '50');
      await page.mouse.click(5, 5);
      await menu.waitFor({ state: 'detached' });
      assert.equal(await playlist_length(page), before + 50, 'closing the menu adds nothing');

      // The row menu's "More like this" adds as many as Random would.
      await page.locator('#lib .lb-row[data-i="0"]').click({ button: 'right' });
      const item = page.locator('.lb-menu .item', { hasText: 'More like this' });
      assert.equal(await item.getAttribute('title'), 'Add 50 songs that fit this one (kind of music, tempo, key, era) to the end of the playlist');
      await item.click();
      await page.waitForFunction(() => /^Added .* like "Song \d+" \(Electronic · ~120 BPM · 8A · 2000s\)/.test(document.getElementById('st').textContent));
      assert.ok(await playlist_length(page) > before + 50);
    } finally {
      await view.close();
    }
  });
});

describe('smart views', () => {
  it('makes a view in the dialog, shows and stores it, and deletes it again', async () => {
    const { backend, view, page } = await open_library();
    try {
      await page.locator('#lib .lb-new-smart').click();
      const dialog = page.locator('#lib .sv-dlg');
      await dialog.waitFor();
      assert.equal(await dialog.locator('.sv-title').textContent(), 'SMART VIEW');
      assert.equal(await dialog.locator('[data-field="name"]').inputValue(), 'New smart view');
      assert.equal(await dialog.locator('.sv-summary').textContent(), 'No genres ticked - every genre is included.');
      assert.equal(await dialog.locator('.sv-danger').count(), 0, 'no Delete for a new view');

      const shown = () => dialog.locator('.sv-genre:visible').allTextContents();
      await dialog.locator('.sv-filter').fill(' HOUSE ');
      assert.deepEqual(await shown(), [' Acid House 88', ' Deep House 88']);
      await dialog.getByRole('button', { name: 'Tick shown' }).click();
      assert.equal(await dialog.locator('.sv-summary').textContent(), '2 ticked: Acid House, Deep House');
      await dialog.getByRole('button', { name: 'Clear' }).click();
      assert.equal(await dialog.locator('.sv-genre input:checked').count(), 0);
      await dialog.locator('.sv-filter').fill('zzz');
      await dialog.locator('.sv-none').waitFor();
      await dialog.locator('.sv-filter').fill('');
      // Ticked Techno first, then Acid House: stored in that order.
      await dialog.locator('.sv-genre', { hasText: 'Techno' }).locator('input').check();
      await dialog.locator('.sv-genre', { hasText: 'Acid House' }).locator('input').check();
      await dialog.locator('[data-field="name"]').fill('  <b>Beats</b> ');
      await dialog.locator('[data-field="bpmMin"]').fill('12abc');
      await dialog.locator('[data-field="limit"]').fill('0');
      await dialog.locator('.sv-order').selectOption('title');
      await dialog.getByRole('button', { name: 'Save' }).click();

      const [stored] = (await saved_views(backend, (list) => list?.some((v) => v.name === '<b>Beats</b>')))
        .filter((v) => v.name === '<b>Beats</b>');
      assert.deepEqual(Object.keys(stored).sort(), ['bpmMin', 'genres', 'id', 'name', 'order']);
      assert.deepEqual(stored.genres, ['techno', 'acid house']);
      assert.equal(stored.bpmMin, 12);
      const line = node(page, `s:${stored.id}`);
      assert.equal(await line.locator('.lb-label').textContent(), '<b>Beats</b>', 'the name as text');
      assert.ok(await line.evaluate((el) => el.classList.contains('current')));
      await page.waitForFunction(() => document.querySelector('#lib .lb-status').textContent.startsWith('175 tracks'));
      assert.equal((await titles(page))[0], 'Song 1', 'sorted by title');

      await line.dblclick();
      await dialog.waitFor();
      assert.equal(await dialog.locator('.sv-summary').textContent(), '2 ticked: Acid House, Techno');
      await dialog.locator('.sv-danger').click();
      await saved_views(backend, (list) => list && !list.some((v) => v.id === stored.id));
      assert.equal(await node(page, 'all').evaluate((el) => el.classList.contains('current')), true);
      assert.equal(await node(page, `s:${stored.id}`).count(), 0);
    } finally {
      await view.close();
    }
  });

  it('shows at most 300 songs of Rediscover, shuffled anew at each re-filter', async () => {
    const { view, page } = await open_library();
    try {
      await node(page, 's:rediscover').click();
      await page.waitForFunction(() => document.querySelector('#lib .lb-status').textContent.startsWith('300 tracks'));
      const first = await titles(page);
      await node(page, 's:rediscover').click();
      await page.waitForFunction((before) => {
        const now = [...document.querySelectorAll('#lib .lb-row .c-t')].slice(0, 30).map((c) => c.textContent);
        return now.length === before.length && now.join() !== before.join();
      }, first);
    } finally {
      await view.close();
    }
  });
});
