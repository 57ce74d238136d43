import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { after, describe, it } from 'node:test';

import { unzip, zip } from '../../../tools/skin-gen/zip.mjs';
import { FAKE_MEDIA_SCRIPT } from './fake-media.js';
import { StandInBackEnd, close_browser, open_page, wait_until } from './harness.js';

after(close_browser);

// 300 songs by 20 artists, named so the list sorts by artist then title.
const ROWS = Array.from({ length: 300 }, (_, i) => ({
  p: `/music/${String.fromCharCode(65 + (i % 20))} band/Song ${i}.mp3`,
  t: `Song ${i}`, a: `${String.fromCharCode(65 + (i % 20))} band`, al: 'Album', g: 'House',
  b: 120, k: '8A', d: 60, ad: 1700000000, h: false, f: '', y: 2001,
}));

function listing(extra = {}) {
  return { found: true, db: 'own', root: '', otf: '', error: '', tracks: ROWS, server: '', offline: '', schema: 0, dead: 0, ...extra };
}

// The main page with a library: `answers` adds to or replaces the stand-in's.
async function open_library(answers = {}, { rows = true, settings = {}, files = {}, clock = false } = {}) {
  const saved = [];
  const backend = new StandInBackEnd({
    settings: JSON.stringify({ v: 4, ...settings }),
    files,
    answers: {
      library: () => listing(),
      plays: () => [],
      pl_list: () => ['Set A'],
      pl_load: () => JSON.stringify([{ path: '/elsewhere/kept.mp3', name: 'Kept', extra: 1 }]),
      pl_save: ({ name, data }) => {
        saved.push({ name, entries: JSON.parse(data) });
        return name;
      },
      own_state: () => ({ running: false, done: 0, total: 0, last: '' }),
      ...answers,
    },
  });
  const view = await open_page(backend, { init: [FAKE_MEDIA_SCRIPT], clock });
  await backend.wait_for('app_ready', () => true, 30000);
  const { page } = view;
  if (rows) await page.locator('#lib .lb-row').first().waitFor();
  return { backend, view, page, saved };
}

const status = (page) => page.locator('#lib .lb-status').textContent();
const drawn = (page) => page.locator('#lib .lb-row').evaluateAll((rows) => rows.map((r) => Number(r.dataset.i)));
const selected = (page) => page.locator('#lib .lb-row.sel').evaluateAll((rows) => rows.map((r) => Number(r.dataset.i)));
const row = (page, i) => page.locator(`#lib .lb-row[data-i="${i}"]`);
// An element's box once it is laid out: the tree may be drawn again
// between finding a node and measuring it.
const box_of = (locator) => wait_until(() => locator.boundingBox(), 10000, 'a laid-out element');

async function wait_status(page, pattern) {
  await page.waitForFunction((src) => new RegExp(src).test(document.querySelector('#lib .lb-status')?.textContent ?? ''), pattern.source);
}

describe('library browser', () => {
  it('draws only the visible rows, selects with Shift, Ctrl and keys, and jumps by letter', async () => {
    const { view, page } = await open_library();
    try {
      await wait_status(page, /^300 tracks {2}\[5:00:00\]$/);
      const first = await drawn(page);
      assert.ok(first.length < 60 && first[0] === 0, `a window of rows, not all 300: ${first.length}`);
      await page.locator('#lib .lb-scroll').evaluate((el) => { el.scrollTop = el.scrollHeight; });
      await page.waitForFunction(() => [...document.querySelectorAll('#lib .lb-row')].some((r) => r.dataset.i === '299'));
      assert.ok((await drawn(page)).length < 60);
      await page.locator('#lib .lb-scroll').evaluate((el) => { el.scrollTop = 0; });
      await row(page, 0).waitFor();

      const player_calls = await page.evaluate(() => window.__fake_media.calls.length);
      await row(page, 2).click();
      await row(page, 5).click({ modifiers: ['Shift'] });
      await row(page, 8).click({ modifiers: ['Control'] });
      assert.deepEqual(await selected(page), [2, 3, 4, 5, 8]);
      assert.equal(await status(page), '5 selected of 300  [5:00]');

      await page.keyboard.press('ArrowDown');
      assert.deepEqual(await selected(page), [9]);
      await page.keyboard.press('Shift+ArrowDown');
      await page.keyboard.press('Shift+ArrowDown');
      assert.deepEqual(await selected(page), [9, 10, 11]);
      await page.keyboard.press('End');
      assert.deepEqual(await selected(page), [299]);
      await page.keyboard.press('Control+a');
      assert.equal(await status(page), '300 selected of 300  [5:00:00]');
      assert.equal(await page.evaluate(() => window.__fake_media.calls.length), player_calls, 'the keys never reach the player');

      // Sorted by year first: the letters sort by artist before they jump.
      await page.locator('#lib .lb-head .c-y').click();
      const az = await page.locator('#lib .lb-az').boundingBox();
      const letter_y = (k) => az.y + ((k + 0.5) / 27) * az.height;
      await page.mouse.click(az.x + az.width / 2, letter_y(3));
      assert.equal(await status(page), 'Sorted by artist so the letters work');
      const [picked] = await selected(page);
      assert.equal(await row(page, picked).locator('.c-a').textContent(), 'C band');
      assert.equal(await page.locator('#lib .lb-head .c-a').textContent(), 'Artist ▲');
      assert.deepEqual(view.errors, []);
    } finally {
      await view.close();
    }
  });

  it('shares the list\'s width between the text columns as 2 : 3 : 2 : 1.2, so they show more of a name at the default width and more again when wider', async () => {
    const song = { p: '/music/Go Your Own Way.mp3', t: 'Go Your Own Way', a: 'Fleetwood Mac', al: 'Rumours Remastered', g: 'Soft Rock',
      b: 135, k: '8A', d: 223, ad: 1700000000, h: false, f: '', y: 1977 };
    const { view, page } = await open_library({ library: () => listing({ tracks: [song] }) });
    // The cells' widths, how many of each text's letters show whole inside
    // its cell, and the number headings that do not show whole.
    const measure = () => page.evaluate(() => {
      const whole_letters = (cell) => {
        const text = [...cell.childNodes].find((n) => n.nodeType === Node.TEXT_NODE);
        if (!text) return 0;
        const right = cell.getBoundingClientRect().right - parseFloat(getComputedStyle(cell).paddingRight);
        const range = document.createRange();
        range.setStart(text, 0);
        let n = 0;
        for (; n < text.length; n++) {
          range.setEnd(text, n + 1);
          if (range.getBoundingClientRect().right > right + 1.5) break;
        }
        return n;
      };
      const line = document.querySelector('#lib .lb-row[data-i="0"]');
      const cells = Object.fromEntries([...line.children].map((c) => [c.classList[1].slice(2), c]));
      return {
        width: Object.fromEntries(Object.entries(cells).map(([k, c]) => [k, Math.round(c.getBoundingClientRect().width * 10) / 10])),
        letters: Object.fromEntries(Object.entries(cells).map(([k, c]) => [k, whole_letters(c)])),
        // A number's heading may reach into the empty left side of the next column.
        heading: [...document.querySelectorAll('#lib .lb-head :is(.c-y, .c-b, .c-d, .c-plays)')].map((c) => {
          const range = document.createRange();
          range.selectNodeContents(c);
          const [text, box] = [range.getBoundingClientRect(), c.getBoundingClientRect()];
          return text.left >= box.left - 0.5 && text.right <= box.right + 3 ? '' : c.textContent;
        }).join(''),
      };
    });
    try {
      const narrow = await measure();
      const share = narrow.width.a / 2;
      assert.deepEqual([narrow.width.t / share, narrow.width.al / share, narrow.width.g / share].map((r) => Math.round(r * 10) / 10), [3, 2, 1.2]);
      assert.deepEqual([narrow.width.y, narrow.width.b, narrow.width.d, narrow.width.plays], [40, 46, 44, 44]);
      // 41 px of text for the artist and the album, 65 px for the title: in
      // the page's font on Linux "Fleet", "Rumo" and "Go Your O".
      assert.ok(narrow.letters.a >= 5 && narrow.letters.al >= 4 && narrow.letters.t >= 8, JSON.stringify(narrow.letters));
      assert.deepEqual([narrow.letters.y, narrow.letters.b, narrow.letters.d], [4, 3, 4], 'the numbers show whole');
      for (const key of ['y', 'b', 'd', 'plays']) {
        await page.locator(`#lib .lb-head .c-${key}`).click();
        assert.equal((await measure()).heading, '', `the heading sorted by ${key} shows whole with its arrow`);
      }

      const panel = await page.locator('#lib').boundingBox();
      await page.mouse.move(panel.x, 300);
      await page.mouse.down();
      await page.mouse.move(panel.x - 200, 300, { steps: 4 });
      await page.mouse.up();
      await page.waitForFunction(() => document.getElementById('lib').getBoundingClientRect().width === 760);
      const wide = await measure();
      for (const key of ['a', 't', 'al', 'g']) assert.ok(wide.letters[key] > narrow.letters[key], `${key} widens: ${JSON.stringify({ narrow, wide })}`);
      assert.deepEqual([wide.width.y, wide.width.b, wide.width.d, wide.width.plays], [40, 46, 44, 44]);
      assert.deepEqual(view.errors, []);
    } finally {
      await view.close();
    }
  });

  it('LIBRARY and Alt+L hide and show the panel keeping its list, selection and scroll places, as a new reading does', async () => {
    const { backend, view, page } = await open_library();
    try {
      for (const group of ['Genres', 'Artists', 'Thumbs', 'BPM', 'Playlists']) await page.locator('#lib .lb-group', { hasText: group }).click();
      const places = () => page.evaluate(() => ({
        list: document.querySelector('#lib .lb-scroll').scrollTop,
        tree: document.querySelector('#lib .lb-tree').scrollTop,
      }));
      await page.locator('#lib .lb-tree').evaluate((el) => { el.scrollTop = 120; });
      await page.locator('#lib .lb-scroll').evaluate((el) => { el.scrollTop = 2000; });
      await row(page, 105).click();
      await row(page, 107).click({ modifiers: ['Shift'] });
      const before = await places();
      assert.ok(before.list > 1500 && before.tree > 100, JSON.stringify(before));
      const loads = backend.names().filter((c) => c === 'library').length;

      for (const toggle of [() => page.keyboard.press('Alt+l'), () => page.locator('#bar button.lib').click()]) {
        await toggle();
        await page.waitForFunction(() => document.getElementById('lib').getClientRects().length === 0);
        await toggle();
        await page.waitForFunction(() => document.getElementById('lib').getClientRects().length > 0);
        assert.deepEqual(await places(), before);
        assert.deepEqual(await selected(page), [105, 106, 107]);
        assert.equal(await status(page), '3 selected of 300  [3:00]');
      }
      assert.equal(backend.names().filter((c) => c === 'library').length, loads, 'no second reading of the library');

      // A reading of the listing (Refresh, a scan's end) keeps them as well,
      // and a Shift-click afterwards extends from the same anchor.
      await page.locator('#lib .lb-refresh').click();
      let reads = 0;
      await backend.wait_for('library', () => ++reads > loads);
      await wait_status(page, /^3 selected of 300 {2}\[3:00\]$/);
      assert.deepEqual(await places(), before);
      await row(page, 108).click({ modifiers: ['Shift'] });
      assert.deepEqual(await selected(page), [105, 106, 107, 108]);
      assert.deepEqual(view.errors, []);
    } finally {
      await view.close();
    }
  });

  it('a drag onto a saved playlist appends to it and leaves the playing playlist alone', async () => {
    const { view, page, saved } = await open_library();
    try {
      await page.locator('#lib .lb-group', { hasText: 'Playlists' }).click();
      const target = page.locator('#lib [data-node="pl:Set A"]');
      await target.waitFor();
      await row(page, 0).click();
      await row(page, 1).click({ modifiers: ['Shift'] });
      const from = await box_of(row(page, 1));
      const to = await box_of(target);
      await page.mouse.move(from.x + 20, from.y + 10);
      await page.mouse.down();
      await page.mouse.move(from.x + 40, from.y + 30, { steps: 3 });
      await page.mouse.move(to.x + 20, to.y + 8, { steps: 5 });
      assert.match(await page.locator('.lb-ghost').textContent(), /^♫ 2 songs {2}→ {2}add to "Set A"$/);
      assert.equal(await target.evaluate((el) => el.classList.contains('drop')), true);
      await page.mouse.up();
      await page.waitForFunction(() => !document.querySelector('.lb-ghost'));
      await page.waitForFunction(() => true);
      await wait_until(() => saved.length, 10000, 'saved playlist');
      assert.equal(saved.length, 1);
      assert.deepEqual(saved[0].entries.map((e) => e.path), ['/elsewhere/kept.mp3', ROWS[0].p, ROWS[20].p]);
      assert.equal(saved[0].entries[0].extra, 1, 'the saved entries are written back as read');
      const tracks = await page.evaluate(() => window.__vel_test_page.then((p) => p.webamp.store.getState().playlist.trackOrder.length));
      assert.equal(tracks, 0);
    } finally {
      await view.close();
    }
  });

  it('a right click in a selection keeps it and its items carry the count; J selects the search text', async () => {
    const { view, page } = await open_library();
    try {
      await row(page, 0).click();
      await row(page, 2).click({ modifiers: ['Shift'] });
      await row(page, 1).click({ button: 'right' });
      assert.deepEqual(await selected(page), [0, 1, 2]);
      const items = await page.locator('.lb-menu .item').allTextContents();
      assert.deepEqual(items.slice(0, 4), [
        'Play now (3 tracks)', 'Play next (3 tracks)', 'Add to end of playlist (3 tracks)', 'Add to a saved playlist... (3 tracks)',
      ]);
      assert.equal(items.at(-1), 'Move to Trash... (3 tracks)');
      assert.ok(items.includes('Show in file manager'));
      await page.keyboard.press('Escape');
      await page.waitForFunction(() => !document.querySelector('.lb-menu'));

      await page.locator('#lib .lb-search').fill('song 1');
      await page.evaluate(() => document.activeElement.blur());
      await page.keyboard.press('j');
      await page.waitForFunction(() => document.activeElement?.classList.contains('lb-search'));
      assert.deepEqual(await page.locator('#lib .lb-search').evaluate((el) => [el.selectionStart, el.selectionEnd]), [0, 6]);
      await wait_status(page, /^138 tracks/);
    } finally {
      await view.close();
    }
  });

  it('a row menu stands over the lyrics panel and the top bar', async () => {
    const { view, page } = await open_library();
    try {
      await page.evaluate(() => window.__vel_test_page.then((p) => p.lyrics.open()));
      await page.locator('vel-lyr').waitFor();
      // A window lower than the menu: the menu is pushed up over the top bar
      // and runs down across the lyrics panel.
      await page.setViewportSize({ width: 1280, height: 300 });
      const lyrics = await page.locator('vel-lyr').boundingBox();
      // The list draws its rows anew on each resize: the row is measured in
      // one step, so a row replaced meanwhile cannot leave it without a box.
      await page.waitForFunction(() => innerHeight === 300);
      const at = await page.evaluate(() => document.querySelector('#lib .lb-row[data-i="1"]').getBoundingClientRect().toJSON());
      await page.mouse.click(lyrics.x - 20, at.y + 10, { button: 'right' });
      const menu = await page.locator('.lb-menu').boundingBox();
      const bar = await page.locator('#bar').boundingBox();
      assert.ok(menu.x + menu.width > lyrics.x + 20 && menu.y < bar.y + bar.height, JSON.stringify({ menu, lyrics, bar }));
      const on_top = (x, y) => page.evaluate(([px, py]) => !!document.elementFromPoint(px, py)?.closest('.lb-menu'), [x, y]);
      assert.equal(await on_top(menu.x + menu.width - 10, 200), true, 'over the lyrics panel');
      assert.equal(await on_top(menu.x + 10, bar.y + bar.height / 2), true, 'over the top bar');
    } finally {
      await view.close();
    }
  });

  it('a light skin\'s list colours reach the rows and every text stays readable', async () => {
    // The base skin's pictures with a light playlist whose grey text falls
    // short of 4.5 : 1 on its own background.
    const base = readFileSync(new URL('../../skins/VELMO.wsz', import.meta.url));
    const pledit = '[Text]\r\nNormal=#8C8C8C\r\nCurrent=#FFFFFF\r\nNormalBG=#F4F4F4\r\nSelectedBG=#C8D8F8\r\nFont=Arial\r\n';
    const light = zip([...unzip(base).filter(([name]) => name.toUpperCase() !== 'PLEDIT.TXT'), ['PLEDIT.TXT', Buffer.from(pledit)]]);
    const skin = '/home/me/Skins/Paper.wsz';
    const { view, page } = await open_library({ list_skins: () => [skin] }, { settings: { skin }, files: { [skin]: light } });
    try {
      await page.waitForFunction(() => getComputedStyle(document.querySelector('#lib .lb-row.odd')).backgroundColor !== 'rgb(11, 11, 15)');
      await row(page, 3).click();
      await row(page, 3).click({ button: 'right' });
      const pairs = await page.evaluate(() => {
        const colour = (el, what) => getComputedStyle(el)[what];
        const text = (sel) => document.querySelector(sel);
        const item = document.querySelector('.lb-menu .item');
        return {
          odd: [colour(text('#lib .lb-row.odd .c-a'), 'color'), colour(text('#lib .lb-row.odd'), 'backgroundColor')],
          even: [colour(text('#lib .lb-row:not(.odd):not(.sel) .c-a'), 'color'), colour(text('#lib .lb-list'), 'backgroundColor')],
          chosen: [colour(text('#lib .lb-row.sel .c-a'), 'color'), colour(text('#lib .lb-row.sel'), 'backgroundColor')],
          group: [colour(text('#lib .lb-group'), 'color'), colour(text('#lib .lb-tree'), 'backgroundColor')],
          head: [colour(text('#lib .lb-head .c-t'), 'color'), colour(text('#lib .lb-head'), 'backgroundColor')],
          menu: [colour(item, 'color'), colour(item.parentElement, 'backgroundColor')],
        };
      });
      const rgb = (css) => css.match(/\d+/g).slice(0, 3).map(Number);
      const lum = (c) => {
        const [r, g, b] = c.map((v) => ((v /= 255) <= 0.04045 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4));
        return 0.2126 * r + 0.7152 * g + 0.0722 * b;
      };
      const ratio = ([fg, bg]) => {
        const [hi, lo] = [lum(rgb(fg)), lum(rgb(bg))].sort((x, y) => y - x);
        return (hi + 0.05) / (lo + 0.05);
      };
      assert.ok(lum(rgb(pairs.odd[1])) > 0.8, `odd rows on the skin's light stripe: ${pairs.odd[1]}`);
      for (const [what, pair] of Object.entries(pairs)) assert.ok(ratio(pair) >= 4.5, `${what}: ${pair} ${ratio(pair).toFixed(2)}`);
    } finally {
      await view.close();
    }
  });

  it('draws the thumb icon before a title in each rating\'s colour and direction', async () => {
    const { view, page } = await open_library();
    try {
      // Where the icon's coloured pixels lie: their centre (0..1 across and
      // down the icon) and how many there are of each colour.
      const drawn_icon = async () => {
        // The list may draw its rows anew meanwhile: the icon's place is read
        // in one step and that part of the page is taken, not the element.
        const clip = await page.evaluate(() => {
          const { x, y, width, height } = document.querySelector('#lib .lb-row[data-i="0"] .vel-th').getBoundingClientRect();
          return { x, y, width, height };
        });
        const png = (await page.screenshot({ clip })).toString('base64');
        return page.evaluate(async (b64) => {
          const img = new Image();
          img.src = `data:image/png;base64,${b64}`;
          await img.decode();
          const canvas = Object.assign(document.createElement('canvas'), { width: img.width, height: img.height });
          const g = canvas.getContext('2d');
          g.drawImage(img, 0, 0);
          const px = g.getImageData(0, 0, img.width, img.height).data;
          const out = { green: 0, amber: 0, red: 0, x: 0, y: 0 };
          for (let i = 0; i < px.length; i += 4) {
            const [r, gr, b] = [px[i], px[i + 1], px[i + 2]];
            const kind = gr > 150 && r < 120 ? 'green' : r > 200 && gr > 150 && b < 120 ? 'amber' : r > 200 && gr < 120 ? 'red' : null;
            if (!kind) continue;
            out[kind]++;
            out.x += ((i / 4) % img.width) / img.width;
            out.y += Math.floor(i / 4 / img.width) / img.height;
          }
          const n = out.green + out.amber + out.red;
          return { ...out, x: out.x / n, y: out.y / n };
        }, png);
      };
      // The thumb's hand and cuff are the picture's weight, below its tip:
      // upright it sits low, upside down high, turned a quarter to the left.
      const cases = [
        ['Thumbs up: A band - Song 0', 'green', (c) => c.y > 0.5],
        ['Mid thumb: A band - Song 0', 'amber', (c) => c.x < 0.5],
        ['Thumbs down: A band - Song 0', 'red', (c) => c.y < 0.5],
      ];
      assert.equal(await page.locator('#lib .vel-th').count(), 0);
      for (const [item, colour, direction] of cases) {
        await row(page, 0).click({ button: 'right' });
        await page.locator('.lb-menu .item', { hasText: item }).first().click();
        await row(page, 0).locator('.vel-th').waitFor();
        const icon = await drawn_icon();
        assert.ok(icon[colour] >= 10, `${item}: ${JSON.stringify(icon)}`);
        assert.ok(direction(icon), `${item}: ${JSON.stringify(icon)}`);
        assert.equal(await row(page, 0).locator('.c-t').textContent(), 'Song 0', 'a picture, no character');
      }
    } finally {
      await view.close();
    }
  });

  it('a tree of 20,000 artists holds only the lines in view and a click changes the list', async () => {
    const artist = (i) => `Artist ${String(i).padStart(5, '0')}`;
    const many = Array.from({ length: 20000 }, (_, i) => ({ ...ROWS[0], p: `/music/${i}/song.mp3`, t: `Song ${i}`, a: artist(i) }));
    const { view, page } = await open_library({ library: () => listing({ tracks: many }) });
    try {
      const tree_lines = () => page.locator('#lib .lb-tree .lb-node').count();
      await page.locator('#lib .lb-group', { hasText: 'Artists' }).click();
      await page.locator('#lib [data-node="ar:artist 00000"]').waitFor();
      assert.ok(await tree_lines() < 200, `lines in the page: ${await tree_lines()}`);

      // Down to the middle of the branch: its lines there are drawn, a click
      // on one shows that artist's song and marks only that line.
      await page.locator('#lib .lb-tree').evaluate((el) => { el.scrollTop = el.scrollHeight / 2; });
      const middle = page.locator('#lib [data-node^="ar:artist 1"]').first();
      await middle.waitFor();
      const id = await middle.getAttribute('data-node');
      await middle.click();
      await wait_status(page, /^1 tracks {2}\[1:00\]$/);
      assert.equal(await row(page, 0).locator('.c-a').textContent(), artist(Number(id.slice(-5))));
      assert.deepEqual(await page.locator('#lib .lb-node.current').evaluateAll((l) => l.map((e) => e.dataset.node)), [id]);
      assert.ok(await tree_lines() < 200, `lines in the page: ${await tree_lines()}`);

      await page.locator('#lib .lb-tree').evaluate((el) => { el.scrollTop = el.scrollHeight; });
      await page.locator('#lib [data-node="ar:artist 19999"]').waitFor();
      assert.ok(await tree_lines() < 200);

      // The find box narrows the branch; Enter opens the first artist left.
      await page.locator('#lib .lb-find').fill(' 1999');
      await page.waitForFunction(() => document.querySelectorAll('#lib [data-node^="ar:"]').length === 12);
      await page.locator('#lib .lb-find').press('Enter');
      await wait_status(page, /^1 tracks/);
      assert.equal(await row(page, 0).locator('.c-a').textContent(), 'Artist 01999');
      assert.deepEqual(view.errors, []);
    } finally {
      await view.close();
    }
  });

  it('the search box waits for typing to stop; Down goes to the list, Enter enqueues, Escape empties at once', async () => {
    const { view, page } = await open_library({}, { clock: true });
    try {
      await wait_status(page, /^300 tracks/);
      await page.clock.pauseAt(await page.evaluate(() => Date.now() + 1000));
      const search = page.locator('#lib .lb-search');
      await search.fill('song');
      await page.clock.runFor(100);
      await search.fill('song 1');
      await page.clock.runFor(170);
      assert.match(await status(page), /^300 tracks/, 'a change 100 ms after the first starts the wait again');
      await page.clock.runFor(20);
      await wait_status(page, /^138 tracks/);

      await search.press('ArrowDown');
      assert.equal(await page.evaluate(() => document.activeElement.classList.contains('lb-list')), true);
      assert.deepEqual(await selected(page), [0]);
      const first = await row(page, 0).getAttribute('title');

      await search.press('Enter');
      const playlist = () => page.evaluate(() => window.__vel_test_page.then((p) => p.host.playlist_paths()));
      // The adding may wait on the page's timers, which run as the test moves time on.
      for (let i = 0; i < 200 && !(await playlist()).length; i++) await page.clock.runFor(50);
      assert.deepEqual(await playlist(), [first]);
      assert.equal(await page.evaluate(() => window.__fake_media.calls.some((c) => c[0] === 'play')), false, 'added, not played');

      await search.press('Escape');
      assert.equal(await search.inputValue(), '');
      assert.match(await status(page), /^300 tracks/, 'at once, without the wait');
    } finally {
      await view.close();
    }
  });

  it('a row menu over a song with a very long title keeps its width and ends the title in an ellipsis', async () => {
    const long = `${'A very long title '.repeat(20)}end`;
    const { view, page } = await open_library({ library: () => listing({ tracks: [{ ...ROWS[0], t: long }, ...ROWS.slice(1)] }) });
    try {
      await row(page, 0).click({ button: 'right' });
      const menu = await page.locator('.lb-menu').boundingBox();
      assert.ok(menu.width <= 440, `menu width ${menu.width}`);
      const item = page.locator('.lb-menu .item', { hasText: 'Thumbs up: A band - A very long' }).first();
      assert.equal(await item.evaluate((el) => getComputedStyle(el).textOverflow), 'ellipsis');
      assert.ok(await item.evaluate((el) => el.scrollWidth > el.clientWidth), 'the title is cut');
    } finally {
      await view.close();
    }
  });

  it('its selects open the page\'s own drawn lists inside the window', async () => {
    const { backend, view, page } = await open_library({ own_roots: () => ['/music'] });
    try {
      // Settled: a layout pass of the start-up would close an open list.
      await page.evaluate(() => window.__vel_test_page.then(() => true));
      const open_list = async (select) => {
        await page.locator(select).click();
        const list = page.locator('.vel-droplist');
        await list.waitFor();
        const box = await list.boundingBox();
        const size = page.viewportSize();
        assert.ok(box.x >= 0 && box.y >= 0 && box.x + box.width <= size.width && box.y + box.height <= size.height, `${select}: ${JSON.stringify(box)}`);
        return list;
      };
      // The skip time at the foot of the panel: a choice is stored.
      const skip = await open_list('#lib .lb-skip');
      await skip.locator('.opt', { hasText: 'skip last week' }).click();
      await backend.wait_for('save_settings', (a) => JSON.parse(a.data).rndHours === 168);
      await skip.waitFor({ state: 'detached' });

      // The Order of SMART VIEW and the Library of MUSIC FOLDERS.
      await page.locator('#lib .lb-new-smart').click();
      assert.ok((await (await open_list('#lib .sv-order')).locator('.opt').allTextContents()).includes('plays'));
      await page.keyboard.press('Escape');
      await page.locator('#lib .sv-dlg').getByText('Cancel').click();
      await page.locator('#lib button', { hasText: 'Folders...' }).click();
      assert.equal(await (await open_list('#lib .lf-source')).locator('.opt').count(), await page.locator('#lib .lf-source option').count());
      assert.deepEqual(view.errors, []);
    } finally {
      await view.close();
    }
  });

  it('"Edit tags & art..." opens the tag editor on the selected songs', async () => {
    const { backend, view, page } = await open_library({
      tag_read: ({ path }) => ({ path, title: '', artist: '', album: '', album_artist: '', genre: '', year: '', track: '', art: '', art_info: '' }),
    });
    try {
      await row(page, 0).click();
      await row(page, 1).click({ modifiers: ['Shift'] });
      await row(page, 1).click({ button: 'right' });
      await page.locator('.lb-menu .item', { hasText: 'Edit tags & art... (2 tracks)' }).click();
      await page.locator('.vel-tags.tg-read').waitFor();
      const read = backend.calls.filter((c) => c.cmd === 'tag_read').map((c) => c.args.path);
      assert.equal(new Set(read).size, 2, `two songs read: ${read}`);
      assert.ok(read.every((p) => p.startsWith('/music/A band/')), `the first artist's songs: ${read}`);
    } finally {
      await view.close();
    }
  });

  it('shows where the listing comes from, Dravik\'s listing not found and an error beside the rows', async () => {
    const broken = 'file is not a database';
    const answers = [
      [{ libSource: 'dv' }, listing({ server: 'Den PC' }), /^300 tracks {2}\[5:00:00\] {2}· {2}from Den PC$/, true],
      [{ libSource: 'both' }, listing({ server: 'Den PC', offline: 'cached songs only' }), /^REVUV OZOZUZ OFF - cached songs only$/, true],
      [{ libSource: 'dv' }, listing({ found: false, db: '/x/library.db', tracks: [] }), /^Dravik library not found - \/x\/library\.db$/, true],
      [{}, listing({ tracks: [] }), /^No songs yet - click Folders\.\.\. and add your music folder$/, false],
      // Dravik's songs with the own library.db unreadable, and a DJ read that
      // ran out of time after some rows: the rows and the reason both show.
      [{ libSource: 'both' }, listing({ error: broken }), /^300 tracks {2}\[5:00:00\] {2}· {2}file is not a database$/, true, broken],
      [{ libSource: 'dv' }, listing({ tracks: ROWS.slice(0, 2), error: 'interrupted' }), /^2 tracks {2}\[2:00\] {2}· {2}interrupted$/, true, 'interrupted'],
    ];
    for (const [settings, answer, text, dv_shown, notice] of answers) {
      const backend = new StandInBackEnd({ settings: JSON.stringify({ v: 4, ...settings }), answers: { library: () => answer, plays: () => [], own_roots: () => ['/music'] } });
      const view = await open_page(backend, { init: [FAKE_MEDIA_SCRIPT] });
      try {
        const call = await backend.wait_for('library', () => true, 30000);
        assert.equal(call.args.source, settings.libSource ?? 'own');
        await wait_status(view.page, text);
        assert.equal(await view.page.locator('#lib .lb-dv').isVisible(), dv_shown);
        if (notice) {
          await view.page.waitForFunction((t) => document.querySelector('#vel-notice.on.warn')?.textContent
            === `Part of the library could not be read: ${t}`, notice);
        }
      } finally {
        await view.close();
      }
    }
  });

  it('a change of source shows the new list from its top, with nothing selected', async () => {
    const { backend, view, page } = await open_library();
    try {
      await page.locator('#lib .lb-scroll').evaluate((el) => { el.scrollTop = 2000; });
      await row(page, 105).click();
      await page.locator('#lib button', { hasText: 'Folders...' }).click();
      const before = await page.evaluate(() => document.querySelector('#lib .lf-source').value);
      const other = before === 'dv' ? 'own' : 'dv';
      await page.locator('#lib .lf-source').selectOption(other);
      await backend.wait_for('library', (a) => a.source === other);
      await wait_status(page, /^300 tracks/);
      assert.equal(await page.locator('#lib .lb-scroll').evaluate((el) => el.scrollTop), 0);
      assert.deepEqual(await selected(page), []);
    } finally {
      await view.close();
    }
  });

  it('a source chosen while another source\'s listing is still loading is loaded when that one ends', async () => {
    let release;
    const held = new Promise((resolve) => { release = resolve; });
    const { backend, view, page } = await open_library({
      library: async (a) => {
        if (a.source === 'both') await held;
        return listing({ tracks: [] });
      },
      own_roots: () => [],
    }, { rows: false });
    try {
      const chooser = page.locator('#lib .lf-dlg .lf-source');
      await chooser.waitFor();
      await chooser.selectOption('both');
      await backend.wait_for('library', (a) => a.source === 'both');
      await chooser.selectOption('dv');
      release();
      await backend.wait_for('library', (a) => a.source === 'dv');
    } finally {
      release();
      await view.close();
    }
  });

  it('keys typed while MUSIC FOLDERS is open never reach the player, wherever the click before them went', async () => {
    const songs = ['/music/one.wav', '/music/two.wav'];
    const { view, page } = await open_library({ library: () => listing({ tracks: [] }), own_roots: () => [] }, {
      rows: false,
      settings: { playlist: songs.map((p, i) => ({ p, t: `Song ${i + 1}` })) },
      files: Object.fromEntries(songs.map((p) => [p, Buffer.alloc(0)])),
    });
    const player = (act) => page.evaluate(async (a) => (await window.__vel_test_page).webamp[a](), act);
    const heard = () => page.evaluate(async () => {
      const s = (await window.__vel_test_page).webamp.store.getState();
      return { calls: window.__fake_media.calls.length, track: s.playlist.currentTrack, repeat: s.media.repeat, shuffle: s.media.shuffle };
    });
    const centre = async (locator) => {
      const box = await locator.boundingBox();
      return [box.x + box.width / 2, box.y + box.height / 2];
    };
    try {
      const dialog = page.locator('#lib .lf-dlg');
      await dialog.waitFor();
      await player('play');
      await page.waitForFunction(() => window.__fake_media.engine?.status === 'PLAYING');
      const before = await heard();
      // The library's search box shows dimmed under the dialog's layer; the
      // player's main window and the dialog's own buttons stand beside it.
      const targets = [page.locator('#lib .lb-search'), page.locator('#webamp #main-window #title-bar'), dialog.locator('.lf-title'), dialog.getByText('Rescan')];
      for (const target of targets) {
        await page.mouse.click(...await centre(target));
        await page.keyboard.type('harbour vcxzlnjs');
        await page.keyboard.press('ArrowRight');
        assert.deepEqual(await heard(), before, `typed after a click on ${await target.evaluate((el) => el.className || el.id)}`);
      }
      assert.equal(await dialog.isVisible(), true);
      // Closed, the dialog leaves the keys to the player again.
      await dialog.getByText('Close').click();
      await page.locator('#webamp #main-window #title-bar').click();
      await page.keyboard.press('b');
      await page.waitForFunction((t) => window.__vel_test_page.then((p) => p.webamp.store.getState().playlist.currentTrack !== t), before.track);
    } finally {
      await view.close();
    }
  });

  it('a first start without music folders opens MUSIC FOLDERS; a folder added while on Dravik\'s library makes it both', async () => {
    let roots = [];
    const { backend, view, page } = await open_library({
      library: () => listing({ tracks: [] }),
      own_roots: () => roots,
      own_add_root: () => {
        roots = ['/home/me/Music <b>x</b>'];
        return roots[0];
      },
    }, { rows: false });
    try {
      const dialog = page.locator('#lib .lf-dlg');
      await dialog.waitFor();
      assert.equal(await dialog.locator('.lf-title').textContent(), 'MUSIC FOLDERS');
      assert.equal(await dialog.locator('.lf-none').textContent(), 'No music folders yet.');
      await dialog.locator('.lf-source').selectOption('dv');
      await backend.wait_for('library', (a) => a.source === 'dv');
      await dialog.getByText('+ Add folder...').click();
      await dialog.locator('.lf-path').waitFor();
      assert.equal(await dialog.locator('.lf-path').textContent(), '/home/me/Music <b>x</b>');
      assert.equal(await dialog.locator('.lf-source').inputValue(), 'both');
      await backend.wait_for('library', (a) => a.source === 'both');
      await backend.wait_for('save_settings', (a) => JSON.parse(a.data).libSource === 'both');
      await dialog.getByText('Close').click();
      await dialog.waitFor({ state: 'detached' });
    } finally {
      await view.close();
    }
  });
});
