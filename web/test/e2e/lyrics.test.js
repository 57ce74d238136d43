import assert from 'node:assert/strict';
import { after, describe, it } from 'node:test';

import { FAKE_MEDIA_SCRIPT } from './fake-media.js';
import { QUIET_VISUALS, StandInBackEnd, close_browser, open_page } from './harness.js';

after(close_browser);

const SONG = '/music/one.wav';
const ROWS = '#playlist-window .playlist-track-titles .track-cell';
// The visuals window stays closed, so the only big canvas is the test's own.
const CLOSED_VISUALS = {
  main: { position: { left: 0, top: 0 } },
  equalizer: { position: { left: 0, top: 116 } },
  playlist: { position: { left: 0, top: 232 } },
  milkdrop: { position: { left: 0, top: 348 }, closed: true },
};
const NO_LYRICS = { text: '', synced: false, src: '', file: '' };

// The main page with one song in its playlist, on a stand-in back end whose
// `answers` add to the lyrics commands; `lyr` is the stored panel settings.
async function main_page({ lyr = {}, answers = {}, scripts = {}, settings: more = {} } = {}) {
  const settings = {
    v: 4, size: -1, libOpen: false, layout: CLOSED_VISUALS, lyr, playlist: [{ p: SONG, t: 'ONE', a: 'Band' }], ...more,
  };
  const backend = new StandInBackEnd({
    settings: JSON.stringify(settings),
    files: { [SONG]: Buffer.alloc(0) },
    answers: {
      lyrics_get: () => NO_LYRICS,
      lyrics_popout: () => null,
      lyrics_scan_state: () => ({ running: false, total: 0, done: 0, had: 0, found: 0, missed: 0, failed: 0, current: '', msg: '' }),
      open_url: () => null,
      ...answers,
    },
  });
  const main = await open_page(backend, { init: [FAKE_MEDIA_SCRIPT], scripts });
  // A loaded machine may take longer than the usual wait to start the page.
  await backend.wait_for('app_ready', () => true, 60000);
  await main.page.evaluate(() => window.__vel_test_page.then(() => true));
  return { backend, main, page: main.page };
}

async function play_song(page) {
  await page.locator(ROWS).first().dblclick();
  await page.waitForFunction(() => window.__fake_media.engine?.status === 'PLAYING');
}

// The pop-out page on the same back end, with `clock` on a clock the test moves.
async function popout_page(backend, { clock = false } = {}) {
  const view = await open_page(backend, { path: '/lyrics.html', clock });
  await view.page.locator('vel-lyr').waitFor();
  if (clock) await view.page.clock.pauseAt(await view.page.evaluate(() => Date.now() + 1000));
  return view;
}

const notice = (page) => page.locator('#vel-notice.on').evaluate((el) => [el.className, el.textContent]);
const emitted = (backend, event) => backend.calls
  .filter((c) => c.cmd === 'plugin:event|emit' && c.args.event === event)
  .map((c) => c.args.payload);
const button = (page, label) => page.locator('vel-lyr button', { hasText: label }).first();

describe('lyrics panel and pop-out', () => {
  it('the pop-out reports to the main page: MUSIC with no song, settings, the scan', async () => {
    const { backend, main, page } = await main_page({
      lyr: { on: true },
      answers: { lyrics_scan_start: () => null },
    });
    const pop = await popout_page(backend, { clock: true });
    try {
      assert.deepEqual(await pop.page.locator('vel-lyr .lyr-head button').allTextContents(), ['GET', 'MUSIC', 'PASTE', '⚙']);
      await button(pop.page, 'MUSIC').click();
      await page.waitForFunction(() => document.querySelector('#vel-notice.on')?.textContent === 'Play a song first');
      assert.deepEqual(await notice(page), ['on ok', 'Play a song first'], "the pop-out's warning is an ordinary notice");

      await button(pop.page, '⚙').click();
      await pop.page.locator('vel-lyr .lyr-site').fill('  https://lyrics.example/?q={title}  ');
      await pop.page.locator('vel-lyr .lyr-auto input').check();
      await button(pop.page, 'SAVE').click();
      const saved = await backend.wait_for('save_settings', ({ data }) => JSON.parse(data).lyr?.site !== undefined);
      assert.deepEqual(JSON.parse(saved.args.data).lyr, { on: true, site: 'https://lyrics.example/?q={title}', auto: true });
      assert.deepEqual(emitted(backend, 'lyr-set'), [{ site: 'https://lyrics.example/?q={title}', auto: true }]);

      // No library listing yet, then a stand-in one with a row of missing values.
      await button(pop.page, '⚙').click();
      await button(pop.page, 'SCAN & GET LYRICS').click();
      await page.waitForFunction(() => document.querySelector('#vel-notice.on')?.textContent === 'The library is empty or still loading');
      assert.deepEqual(await notice(page), ['on warn', 'The library is empty or still loading']);
      await page.evaluate(async () => {
        (await window.__vel_test_page).library = {
          listing: { tracks: [{ p: '/m/a.mp3', t: 'A', a: 'X', al: 'Y', d: 3 }, { p: '/m/b.mp3', t: '', a: '', al: '', d: null }] },
        };
      });
      backend.answers.lyrics_scan_state = () => ({
        running: true, total: 4, done: 1, had: 0, found: 1, missed: 0, failed: 0, current: 'X - A', msg: '',
      });
      await button(pop.page, 'SCAN & GET LYRICS').click();
      const started = await backend.wait_for('lyrics_scan_start');
      assert.equal(started.page, page, 'the main page starts the scan');
      assert.deepEqual(started.args.items, [
        { p: '/m/a.mp3', a: 'X', t: 'A', al: 'Y', d: 3 },
        { p: '/m/b.mp3', a: '', t: '', al: '', d: 0 },
      ]);
      await pop.page.clock.runFor(1500);
      await pop.page.waitForFunction(() => document.querySelector('vel-lyr .lyr-title').textContent === 'SCAN 25% · LYRICS');
      assert.equal(await pop.page.locator('vel-lyr .lyr-scan-line').first().textContent(), '1 of 4 (25%) - X - A');
      assert.deepEqual([...main.errors, ...pop.errors], []);
    } finally {
      await pop.close();
      await main.close();
    }
  });

  it('POP OUT hands the playing song over to the pop-out; a failing pop-out is a warning', async () => {
    let fail = false;
    const { backend, main, page } = await main_page({
      lyr: { on: true },
      answers: {
        lyrics_popout: () => {
          if (fail) throw 'no display';
          return null;
        },
      },
    });
    const pop = await popout_page(backend);
    try {
      await play_song(page);
      await page.waitForFunction(() => document.querySelector('vel-lyr .lyr-title')?.textContent === 'Band - ONE');
      assert.equal(emitted(backend, 'lyr-now').length, 0, 'nothing is handed over before POP OUT');
      await button(page, 'POP OUT').click();
      await backend.wait_for('lyrics_popout');
      assert.equal(await page.locator('vel-lyr').isHidden(), true);
      await pop.page.waitForFunction(() => document.querySelector('vel-lyr .lyr-title').textContent === 'Band - ONE');
      const [hand_over] = emitted(backend, 'lyr-now');
      assert.equal(hand_over.now.path, SONG);
      assert.equal(hand_over.now.dur, 180);
      assert.equal(typeof hand_over.now.pos, 'number');
      assert.equal(hand_over.set.on, false, 'the main panel is closed once popped out');

      fail = true;
      await page.evaluate(async () => (await window.__vel_test_page).lyrics.toggle());
      await button(page, 'POP OUT').click();
      await page.waitForFunction(() => document.querySelector('#vel-notice.on')?.textContent.startsWith("Couldn't open"));
      assert.deepEqual(await notice(page), ['on warn', "Couldn't open the lyrics window: no display"]);
      assert.deepEqual([...main.errors, ...pop.errors], []);
    } finally {
      await pop.close();
      await main.close();
    }
  });

  it('a pasted text whose save fails still shows, with the error as a warning', async () => {
    const { backend, main, page } = await main_page({
      lyr: { on: true },
      answers: { lyrics_save: () => { throw "Couldn't save next to the song (Permission denied)"; } },
    });
    try {
      await play_song(page);
      await page.waitForFunction(() => document.querySelector('vel-lyr .lyr-note')?.textContent.startsWith('No lyrics'));
      await button(page, 'PASTE').click();
      await page.locator('vel-lyr textarea').fill('<b>bold</b>\n\nsecond & last');
      await button(page, 'SAVE BESIDE THE SONG').click();
      const save = await backend.wait_for('lyrics_save');
      assert.deepEqual(save.args, { path: SONG, text: '<b>bold</b>\n\nsecond & last' });
      await page.waitForFunction(() => document.querySelector('#vel-notice.on')?.textContent.startsWith("Couldn't save"));
      assert.deepEqual(await notice(page), ['on warn', "Couldn't save next to the song (Permission denied)"]);
      assert.deepEqual(await page.locator('vel-lyr .lyr-line').allTextContents(), ['<b>bold</b>', '\u00a0', 'second & last']);
      assert.deepEqual(main.errors, []);
    } finally {
      await main.close();
    }
  });

  it('a 300,000-line answer is cut with a note and draws only the rows around the view', async () => {
    // Half a second a line; past 999 minutes a tag no longer reads as a time.
    const stamp = (i) => `[${String(Math.floor(i / 120)).padStart(2, '0')}:${String((i % 120) / 2).padStart(2, '0')}]`;
    const text = Array.from({ length: 300000 }, (_, i) => `${stamp(i)}line ${i}`).join('\n');
    const { main, page } = await main_page({
      lyr: { on: true },
      answers: { lyrics_get: () => ({ text, synced: true, src: 'lrc', file: '/music/one.lrc' }) },
    });
    const rows = () => page.locator('vel-lyr .lyr-line').count();
    try {
      await play_song(page);
      await page.waitForFunction(() => [...document.querySelectorAll('vel-lyr .lyr-note')]
        .some((n) => n.textContent === 'These lyrics are cut after 5,000 lines.'));
      assert.ok(await rows() <= 200, `${await rows()} rows drawn`);

      // The line being sung, far past the rows drawn first, is drawn and
      // scrolled into the panel's view.
      await page.evaluate(() => window.__fake_media.engine.advance(170));
      await page.waitForFunction(() => {
        const body = document.querySelector('vel-lyr .lyr-body');
        const cur = body.querySelector('.lyr-line.cur');
        const [b, r] = [body.getBoundingClientRect(), cur?.getBoundingClientRect()];
        return cur?.textContent === 'line 340' && r.top >= b.top && r.bottom <= b.bottom;
      });
      assert.ok(await rows() <= 200, `${await rows()} rows drawn`);

      // Scrolled to the end by hand, the last line kept shows above the note.
      await page.locator('vel-lyr .lyr-body').evaluate((body) => body.scrollTo({ top: body.scrollHeight }));
      await page.waitForFunction(() => document.querySelector('vel-lyr .lyr-lines').lastChild.textContent === 'line 4999');
      assert.ok(await rows() <= 200, `${await rows()} rows drawn`);
      assert.deepEqual(main.errors, []);
    } finally {
      await main.close();
    }
  });

  it('keeps its X beside the title, and goes while full-screen visuals run', async () => {
    const { backend, main, page } = await main_page({ lyr: { on: true }, scripts: { '**/visuals-code-*.js': QUIET_VISUALS } });
    try {
      const tops = () => page.evaluate(() => Object.fromEntries(['.lyr-title', '.lyr-close', '.lyr-get']
        .map((sel) => [sel, Math.round(document.querySelector(`vel-lyr ${sel}`).getBoundingClientRect().top)])));
      for (const width of [340, 220]) {
        await page.locator('vel-lyr').evaluate((box, w) => { box.style.width = `${w}px`; }, width);
        const at = await tops();
        assert.ok(Math.abs(at['.lyr-close'] - at['.lyr-title']) <= 3 && at['.lyr-get'] > at['.lyr-close'] + 5,
          `${width} px wide: ${JSON.stringify(at)}`);
      }
      await page.locator('#bar button.vis').click();
      await backend.wait_for('set_fullscreen', (a) => a.on === true);
      await page.waitForFunction(() => document.body.classList.contains('saver'));
      assert.equal(await page.locator('vel-lyr').isVisible(), false);
      assert.deepEqual(main.errors, []);
    } finally {
      await main.close();
    }
  });

  it('goes in mini mode, its setting kept, and comes back on leaving it; I > Lyrics there says what it did', async () => {
    const { main, page } = await main_page({ lyr: { on: true }, answers: { set_mini: () => null } });
    try {
      const box = page.locator('vel-lyr');
      await box.waitFor();
      await page.locator('#bar button.mini').click();
      await page.waitForFunction(() => document.body.classList.contains('mini'));
      assert.equal(await box.isVisible(), false);
      const lyrics_item = async () => {
        await page.locator('#webamp #button-i').click();
        await page.locator('.vel-eject .item', { hasText: /^Lyrics$/ }).click();
      };
      await lyrics_item();
      assert.deepEqual(await notice(page), ['on ok', 'Lyrics off']);
      await lyrics_item();
      assert.deepEqual(await notice(page), ['on ok', 'Lyrics on - they show when you go back to the full window (FULL)']);
      assert.equal(await box.isVisible(), false);
      await page.locator('#ministrip button.full').click();
      await box.waitFor();
      assert.deepEqual(main.errors, []);
    } finally {
      await main.close();
    }
  });

  it('lies under the library\'s dialogs, the tag dialog and the idea form: every corner of each can be reached', async () => {
    const { main, page } = await main_page({
      lyr: { on: true },
      settings: { libOpen: true },
      answers: {
        library: () => ({ found: true, db: 'own', root: '', otf: '', error: '', tracks: [], server: '', offline: '', schema: 0, dead: 0 }),
        plays: () => [],
        pl_list: () => [],
        own_roots: () => ['/music'],
        own_state: () => ({ running: false, done: 0, total: 0, last: '' }),
        tag_read: ({ path }) => ({ path, title: 'ONE', artist: 'Band', album: '', art: '' }),
      },
    });
    try {
      await page.locator('vel-lyr').waitFor();
      // Whether the dialog's own element is the one found at each corner.
      const corners = (selector) => page.locator(selector).evaluate((el) => {
        const r = el.getBoundingClientRect();
        return [[r.left + 2, r.top + 2], [r.right - 3, r.top + 2], [r.left + 2, r.bottom - 3], [r.right - 3, r.bottom - 3]]
          .map(([x, y]) => el.contains(document.elementFromPoint(x, y)));
      });
      const all_on_top = [true, true, true, true];

      await page.locator('#lib .lb-new-smart').click();
      assert.deepEqual(await corners('#lib .sv-dlg'), all_on_top, 'the smart-view dialog');
      assert.ok(await page.locator('#lib .lb-modal').isVisible(), 'the layer that darkens the library panel');
      await page.locator('#lib .sv-dlg button', { hasText: 'Cancel' }).click();

      await page.evaluate(async (p) => (await window.__vel_test_page).host.edit_tags([{ p }]), SONG);
      await page.locator('.vel-tags.tg-read').waitFor();
      assert.deepEqual(await corners('.vel-tags'), all_on_top, 'the tag dialog');
      await page.keyboard.press('Escape');
      await page.locator('.vel-tags').waitFor({ state: 'detached' });

      await page.locator('#bar .amenu-btn', { hasText: 'HELP' }).click();
      await page.locator('#bar .amenu-item', { hasText: 'SEND AN IDEA' }).click();
      assert.deepEqual(await corners('.idea-box'), all_on_top, 'the idea form');
      assert.deepEqual(main.errors, []);
    } finally {
      await main.close();
    }
  });

  it('with ON VISUALS the line being sung lies over the largest canvas', async () => {
    const { main, page } = await main_page({
      lyr: { on: true, viz: true },
      answers: { lyrics_get: () => ({ text: '[00:00.00]first\n[00:30.00]second', synced: true, src: 'lrc', file: '/music/one.lrc' }) },
    });
    try {
      await page.evaluate(() => {
        const c = document.createElement('canvas');
        Object.assign(c.style, { position: 'fixed', left: '300px', top: '40px', width: '640px', height: '360px' });
        document.body.append(c);
      });
      await play_song(page);
      await page.waitForFunction(() => document.querySelector('vel-lyrviz.on')?.textContent === 'first');
      await page.evaluate(() => window.__fake_media.engine.advance(29.8));
      await page.waitForFunction(() => document.querySelector('vel-lyrviz.on')?.textContent === 'second');
      const place = await page.locator('vel-lyrviz').evaluate((el) => ({
        left: parseFloat(el.style.left),
        top: parseFloat(el.style.top),
        width: parseFloat(el.style.width),
        font: parseFloat(getComputedStyle(el).fontSize),
        events: getComputedStyle(el).pointerEvents,
      }));
      assert.equal(place.left, 300);
      assert.equal(place.width, 640);
      assert.ok(Math.abs(place.top - (40 + 0.72 * 360)) < 0.01, `top ${place.top}`);
      assert.ok(Math.abs(place.font - 24.6) < 0.05, `font ${place.font}`);
      assert.equal(place.events, 'none');
      assert.equal(await page.locator('vel-lyr .lyr-line.cur').textContent(), 'second');
      assert.deepEqual(main.errors, []);
    } finally {
      await main.close();
    }
  });
});
