import assert from 'node:assert/strict';
import { after, describe, it } from 'node:test';

import { FAKE_MEDIA_SCRIPT } from './fake-media.js';
import { StandInBackEnd, close_browser, open_page } from './harness.js';

after(close_browser);

const WINDOW_COMMANDS = { start_drag: () => null, toggle_max: () => null, open_url: () => null };

// The page with the bar, the player and `names` as songs in the playlist,
// on Playwright's clock.
async function bar_page(settings = {}, { names = [], answers = {} } = {}) {
  const paths = names.map((n) => `/music/${n}.wav`);
  const backend = new StandInBackEnd({
    settings: JSON.stringify({ v: 4, ...settings, ...(names.length ? { playlist: paths.map((p) => ({ p })) } : {}) }),
    files: Object.fromEntries(paths.map((p) => [p, Buffer.alloc(0)])),
    answers: { ...WINDOW_COMMANDS, ...answers },
  });
  const view = await open_page(backend, { init: [FAKE_MEDIA_SCRIPT], clock: true });
  await backend.wait_for('app_ready');
  await view.page.locator('#webamp #main-window').waitFor();
  return { backend, view, page: view.page };
}

const exactly = (text) => new RegExp(`^${text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&')}$`);
const menu = (page, name) => page.locator('#bar .amenu').filter({ has: page.locator('.amenu-btn', { hasText: new RegExp(`^${name} `) }) });
const open_menus = (page) => page.locator('#bar .amenu.open .amenu-btn').allTextContents();
const item = (page, text) => page.locator('#bar .amenu-item').filter({ hasText: exactly(text) });
const select_of = (page, name) => page.locator('#bar .amenu-sel').filter({ has: page.locator('span', { hasText: exactly(name) }) }).locator('select');
const status_line = (page) => page.locator('#st').textContent();
const notice = (page) => page.locator('#vel-notice').textContent();
const count = (backend, cmd) => backend.calls.filter((c) => c.cmd === cmd).length;

async function use_item(page, menu_name, text) {
  if (!(await menu(page, menu_name).evaluate((m) => m.classList.contains('open')))) {
    await menu(page, menu_name).locator('.amenu-btn').click();
  }
  await item(page, text).click();
}

// Marks the saves made so far. The function it answers resolves once a
// later save holds settings for which `holds` is true: made already (the
// page's clock runs, and on a slow machine the 2 s wait may pass before the
// test looks) or made once the 2 s wait has run. A save after the mark may
// still come from an earlier change.
function next_save(page, backend) {
  const earlier = new Set(backend.calls.filter((c) => c.cmd === 'save_settings').map((c) => c.args));
  return async (holds) => {
    await page.clock.fastForward(2100);
    await backend.wait_for('save_settings', (args) => !earlier.has(args) && holds(JSON.parse(args.data)));
  };
}

// Resolves once a save (made already, or made when the 2 s wait has run)
// holds settings for which `holds` is true.
async function saved_with(page, backend, holds) {
  await page.clock.fastForward(2100);
  await backend.wait_for('save_settings', ({ data }) => holds(JSON.parse(data)));
}

describe('top bar', () => {
  it('opens one menu at a time, closes it on a press elsewhere, and moves the window only once the pointer has moved 4 px', async () => {
    const { backend, view, page } = await bar_page();
    try {
      await menu(page, 'LOOK').locator('.amenu-btn').click();
      assert.deepEqual(await open_menus(page), ['LOOK \u25BE']);
      await menu(page, 'PLAY').locator('.amenu-btn').click();
      assert.deepEqual(await open_menus(page), ['PLAY \u25BE'], 'PLAY closes LOOK');
      await menu(page, 'PLAY').locator('.amenu-btn').click();
      assert.deepEqual(await open_menus(page), [], 'a second click closes PLAY');

      await menu(page, 'PLAY').locator('.amenu-btn').click();
      const logo = await page.locator('#bar .logo').boundingBox();
      await page.mouse.move(logo.x + 10, logo.y + 8);
      await page.mouse.down();
      await page.mouse.move(logo.x + 12, logo.y + 9);
      await page.mouse.up();
      assert.deepEqual(await open_menus(page), [], 'the press closed the menu');
      assert.equal(count(backend, 'start_drag'), 0, 'three pixels move nothing');

      await page.mouse.down();
      await page.mouse.move(logo.x + 14, logo.y + 8);
      await page.mouse.move(logo.x + 30, logo.y + 8);
      await page.mouse.up();
      await backend.wait_for('start_drag');
      assert.equal(count(backend, 'start_drag'), 1, 'handed over once');

      await page.locator('#st').dblclick();
      await backend.wait_for('toggle_max');

      // Buttons react 5 px beyond their top and bottom edges and 3 px beyond their sides.
      const hits = await page.evaluate(() => {
        const b = document.querySelector('#bar .lib').getBoundingClientRect();
        const at = (x, y) => document.elementFromPoint(x, y)?.closest('#bar button')?.classList[0] ?? null;
        const mid = b.x + b.width / 2;
        return [at(mid, b.bottom + 4.5), at(mid, b.bottom + 6), at(b.left - 2.5, b.y + 5), at(b.left - 4, b.y + 5)];
      });
      assert.deepEqual(hits, ['lib', null, 'lib', null]);
      assert.doesNotMatch(await status_line(page), /^Problem/);
      assert.deepEqual(view.outside, []);
    } finally {
      await view.close();
    }
  });

  it('closes each menu on Escape, and the player\'s right-click menu, which also goes when the I or V menu opens', async () => {
    const { view, page } = await bar_page({ libOpen: false, size: -1 });
    try {
      for (const name of ['PLAYLIST', 'PLAY', 'WINDOWS', 'LOOK', 'VISUALS', 'HELP']) {
        await menu(page, name).locator('.amenu-btn').click();
        assert.deepEqual(await open_menus(page), [`${name} \u25BE`]);
        await page.keyboard.press('Escape');
        assert.deepEqual(await open_menus(page), [], `${name} closed`);
      }

      const player_menu = page.locator('#webamp-context-menu .context-menu');
      const right_click_player = async () => {
        await page.locator('#webamp #main-window').click({ button: 'right', position: { x: 60, y: 30 } });
        await player_menu.waitFor();
      };
      await right_click_player();
      await page.keyboard.press('Escape');
      await player_menu.waitFor({ state: 'detached' });

      await right_click_player();
      await page.locator('#webamp #button-i').click();
      await page.locator('.vel-eject').waitFor();
      await player_menu.waitFor({ state: 'detached' });
      await page.keyboard.press('Escape');

      await right_click_player();
      await page.locator('#webamp #button-v').click({ button: 'right' });
      await page.locator('.vel-eject').waitFor();
      await player_menu.waitFor({ state: 'detached' });
      assert.deepEqual(view.errors, []);
    } finally {
      await view.close();
    }
  });

  it('shows and flips the settings behind its switches and selects, and keeps the selects\' keys from the player', async () => {
    const { backend, view, page } = await bar_page({ backdrop: 'neon', xfade: 5 });
    try {
      const auto = item(page, 'AUTO LEVEL');
      assert.equal(await auto.evaluate((b) => b.classList.contains('on')), true, 'absent counts as on');
      assert.equal(await select_of(page, 'BACK').inputValue(), 'off', 'an unknown backdrop shows as off');

      let saved = next_save(page, backend);
      await use_item(page, 'PLAY', 'AUTO LEVEL');
      await saved((s) => s.autoLevel === false);
      assert.equal(await status_line(page), 'Auto level off');
      saved = next_save(page, backend);
      await item(page, 'AUTO LEVEL').click();
      await saved((s) => s.autoLevel === true);
      assert.deepEqual(await open_menus(page), ['PLAY \u25BE'], 'switches leave the menu open');

      const volume = () => page.evaluate(async () => (await window.__vel_test_page).webamp.store.getState().media.volume);
      const before = await volume();
      const xfade = select_of(page, 'XFADE');
      await xfade.focus();
      saved = next_save(page, backend);
      await page.keyboard.press('ArrowDown');
      assert.equal(await xfade.inputValue(), '6');
      assert.equal(await status_line(page), 'Crossfade 6 s');
      assert.equal(await volume(), before, 'the player did not hear the key');
      await saved((s) => s.xfade === 6);

      await select_of(page, 'SLEEP').selectOption('30');
      assert.doesNotMatch(await status_line(page), /^Problem/);
      await page.reload();
      await page.locator('#webamp #main-window').waitFor();
      assert.equal(await select_of(page, 'SLEEP').inputValue(), '0', 'SLEEP starts at off');
      assert.equal(await select_of(page, 'XFADE').inputValue(), '6');
      assert.doesNotMatch(await status_line(page), /^Problem/, 'no problem shows after start');
    } finally {
      await view.close();
    }
  });

  it('opens its selects as lists drawn in the skin\'s colours, chosen by mouse, keys, type-ahead and wheel', async () => {
    const { backend, view, page } = await bar_page({ backdrop: 'off', xfade: 5, saverMin: 10 });
    try {
      const list = page.locator('.vel-droplist');
      const rows = list.locator('.opt');
      const lit = () => list.locator('.opt.lit').textContent();
      await menu(page, 'LOOK').locator('.amenu-btn').click();
      const back = select_of(page, 'BACK');
      await back.click();
      assert.deepEqual(await rows.allTextContents(), ['off', 'Aurora', 'Starfield', 'Clouds', 'Water']);
      assert.equal(await list.locator('.opt.cur').textContent(), 'off');
      const colours = await page.evaluate(() => {
        const css = getComputedStyle(document.querySelector('.vel-droplist'));
        const sel = getComputedStyle(document.querySelector('#bar select'));
        return { list: [css.backgroundColor, css.color], select: [sel.backgroundColor, sel.color] };
      });
      assert.deepEqual(colours.list, colours.select, 'the list wears the select\'s own colours');
      assert.notEqual(colours.list[0], 'rgb(255, 255, 255)');
      await rows.filter({ hasText: 'Starfield' }).click();
      assert.equal(await list.count(), 0);
      assert.equal(await back.inputValue(), 'stars');
      await saved_with(page, backend, (s) => s.backdrop === 'stars');
      assert.deepEqual(await open_menus(page), ['LOOK \u25BE'], 'choosing leaves the menu open');

      // Keys on the open list: a move and Escape change nothing; type-ahead and Enter choose.
      await back.focus();
      await page.keyboard.press('Alt+ArrowDown');
      assert.equal(await lit(), 'Starfield');
      await page.keyboard.press('End');
      assert.equal(await lit(), 'Water');
      await page.keyboard.press('Home');
      await page.keyboard.press('ArrowDown');
      assert.equal(await lit(), 'Aurora');
      await page.keyboard.press('Escape');
      assert.equal(await list.count(), 0);
      assert.equal(await back.inputValue(), 'stars');
      await page.keyboard.press('Enter');
      await page.keyboard.type('cl');
      assert.equal(await lit(), 'Clouds');
      await page.keyboard.press('Enter');
      assert.equal(await back.inputValue(), 'clouds');

      // A closed select: type-ahead and the wheel step the value; a press elsewhere closes a list.
      await menu(page, 'VISUALS').locator('.amenu-btn').click();
      const vis = select_of(page, 'VIS');
      await vis.focus();
      await page.keyboard.type('c');
      assert.equal(await vis.inputValue(), 'rain');
      const saver = select_of(page, 'SAVER');
      await saver.hover();
      await page.mouse.wheel(0, 100);
      assert.equal(await saver.inputValue(), '15');
      await page.mouse.wheel(0, -100);
      await page.mouse.wheel(0, -100);
      assert.equal(await saver.inputValue(), '5');
      await saved_with(page, backend, (s) => s.visMode === 'rain' && s.saverMin === 5);
      await saver.click();
      assert.equal(await list.count(), 1);
      await page.mouse.click(1200, 700);
      assert.equal(await list.count(), 0);
      assert.deepEqual(await open_menus(page), []);
      assert.deepEqual(view.errors, []);
    } finally {
      await view.close();
    }
  });

  it('clears the playlist on a second press within 4 s only, and warns when there is nothing to act on', async () => {
    const { view, page } = await bar_page({}, { names: ['one', 'two'] });
    try {
      const rows = page.locator('#playlist-window .playlist-track-titles .track-cell');
      await rows.nth(1).waitFor();
      const clear = menu(page, 'PLAYLIST').locator('.amenu-item').last();

      await use_item(page, 'PLAYLIST', 'REMOVE HIGHLIGHTED');
      assert.equal(await notice(page), 'Highlight songs in the playlist first');
      assert.equal(await rows.count(), 2);

      await use_item(page, 'PLAYLIST', 'CLEAR PLAYLIST');
      assert.equal(await clear.textContent(), 'PRESS AGAIN TO CLEAR');
      assert.equal(await clear.evaluate((b) => b.classList.contains('armed')), true);
      assert.deepEqual(await open_menus(page), ['PLAYLIST \u25BE'], 'the first press leaves the menu open');
      await page.clock.fastForward(4000);
      assert.equal(await clear.textContent(), 'CLEAR PLAYLIST');
      assert.equal(await clear.evaluate((b) => b.classList.contains('armed')), false);
      assert.equal(await rows.count(), 2, 'nothing cleared');

      await clear.click();
      await clear.click();
      assert.equal(await notice(page), 'Cleared the playlist (2 songs)');
      assert.equal(await rows.count(), 0);
      assert.deepEqual(await open_menus(page), [], 'the second press closes the menu');

      await use_item(page, 'PLAYLIST', 'CLEAR PLAYLIST');
      await clear.click();
      assert.equal(await notice(page), 'The playlist is already empty');
    } finally {
      await view.close();
    }
  });

  it('drives the player windows, size, on top, text size and mini mode', async () => {
    const answers = { set_on_top: () => null, text_zoom: () => null, set_mini: () => null };
    const { backend, view, page } = await bar_page({ size: -1, libOpen: false }, { answers });
    try {
      const marks = () => page.evaluate(() => Object.fromEntries(
        [...document.querySelectorAll('#bar [data-w]')].map((b) => [b.dataset.w, b.classList.contains('on')])));
      const zoom = () => page.locator('#webamp').evaluate((el) => getComputedStyle(el).zoom);
      await menu(page, 'WINDOWS').locator('.amenu-btn').click();
      assert.deepEqual(await marks(), { main: true, equalizer: true, playlist: true, milkdrop: true });
      await item(page, 'EQ').click();
      await page.locator('#webamp #equalizer-window').waitFor({ state: 'detached' });
      assert.deepEqual(await marks(), { main: true, equalizer: false, playlist: true, milkdrop: true });
      assert.deepEqual(await open_menus(page), ['WINDOWS \u25BE'], 'window buttons leave the menu open');

      const saved = next_save(page, backend);
      await select_of(page, 'SIZE').selectOption('2');
      assert.equal(await zoom(), '2');
      await saved((s) => s.size === 2);

      await item(page, 'ON TOP').click();
      assert.deepEqual((await backend.wait_for('set_on_top')).args, { on: true });
      assert.equal(await item(page, 'ON TOP').evaluate((b) => b.classList.contains('on')), true);

      await use_item(page, 'LOOK', 'CLEAR TEXT');
      assert.equal(await page.evaluate(() => document.body.classList.contains('cleartext')), false);
      await select_of(page, 'TEXT SIZE').selectOption('1.25');
      assert.deepEqual((await backend.wait_for('text_zoom', (a) => a.k === 1.25)).args, { k: 1.25 });
      assert.equal(await notice(page), 'Text size 125%');
      assert.equal(await zoom(), '1.6', 'Double is two screen pixels: 2 / 1.25 page pixels');

      await page.locator('#bar button.mini').click();
      assert.equal(await page.evaluate(() => document.body.classList.contains('mini')), true);
      assert.equal((await backend.wait_for('set_mini', (a) => a.on === true)).args.on, true);
      assert.equal(await page.locator('#bar').isVisible(), false, 'the bar hides in mini mode');
      assert.doesNotMatch(await status_line(page), /^Problem/);
    } finally {
      await view.close();
    }
  });

  it('opens the skin archive in the browser, and shows a manual that cannot open for 6 s', async () => {
    // The test's clock jumps ahead: the visuals show Code Rain, so that no
    // watch of the presets' drawing takes the jump for a stall.
    const { backend, view, page } = await bar_page({ visMode: 'rain' });
    try {
      await use_item(page, 'LOOK', 'GET SKINS');
      const opened = await backend.wait_for('open_url');
      assert.match(opened.args.url, /^https:\/\/[a-z0-9.-]+\//);
      await page.waitForFunction(() => document.getElementById('st').textContent !== '');
      assert.equal(await status_line(page), 'Put the .wsz in OPEN SKINS FOLDER, then pick it in SKIN');
      assert.equal(await page.locator('#st').evaluate((st) => st.scrollWidth <= st.clientWidth), true, 'the whole text shows');
      assert.equal(await item(page, 'OPEN SKINS FOLDER').count(), 1, 'it names a button that is there');
      assert.deepEqual(await open_menus(page), []);

      // Far enough ahead that a slow machine has not passed it yet.
      await page.clock.pauseAt(await page.evaluate(() => Date.now() + 5000));
      await use_item(page, 'HELP', 'USER MANUAL');
      await page.waitForFunction(() => document.getElementById('st').textContent.startsWith('Manual: '));
      assert.equal(await status_line(page), 'Manual: manual_open is not available yet');
      await page.clock.fastForward(5900);
      assert.notEqual(await status_line(page), '');
      await page.clock.fastForward(200);
      assert.equal(await status_line(page), '');
      assert.deepEqual(view.outside, []);
    } finally {
      await view.close();
    }
  });
});
