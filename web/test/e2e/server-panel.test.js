import assert from 'node:assert/strict';
import { after, describe, it } from 'node:test';

import { QUIET_LAYOUT, close_browser, open_started_page } from './harness.js';

after(close_browser);

const ODD = '<b>x</b>&';
const net_state = (fields = {}) => ({
  name: 'desk', ip: '10.0.0.5', mode: 'local', parent: null, online: false,
  cache_mb: 1024, cached_mb: 0, unsent: 0, err: '', ...fields,
});

async function panel_page(answers, { clock = false } = {}) {
  return open_started_page({ layout: QUIET_LAYOUT }, { clock, answers: { net_state: () => net_state(), ...answers } });
}

// The PLAY menu's entry, clicked in the page even while a panel covers it.
const open_panel = (page) => page.evaluate(() => {
  [...document.querySelectorAll('#bar .amenu-item')].find((b) => b.textContent === 'REVUV OZOZUZ...').click();
});
const panel_button = (page, text) => page.locator('.vel-net button', { hasText: text });
const calls = (backend, cmd) => backend.calls.filter((c) => c.cmd === cmd);

describe('the music-server panel', () => {
  it('shows names from the network as they are written, never as markup', async () => {
    const joined = net_state({ mode: 'server', parent: { ip: '10.0.0.9', port: 47822, name: ODD, token: '' }, online: true, err: ODD });
    const { view, page } = await panel_page({
      net_state: () => joined,
      net_find: () => [{ ip: '10.0.0.9', port: 47822, name: ODD }],
    });
    try {
      await page.locator('#bar .amenu-btn', { hasText: 'PLAY \u25BE' }).click();
      await page.locator('#bar .amenu-item', { hasText: 'REVUV OZOZUZ...' }).click();
      await page.locator('.te-wrap.vel-net .net-choice').first().waitFor();
      assert.equal(await page.locator('.vel-net .te-title').textContent(), 'REVUV OZOZUZ');
      await panel_button(page, 'FIND MUSIC SERVERS').click();
      await panel_button(page, `JOIN ${ODD}`).waitFor();
      assert.equal(await page.locator('.vel-net .net-choice b').textContent(), ODD);
      assert.equal(await page.locator('.vel-net .net-on').textContent(), 'connected');
      assert.equal(await page.locator('.vel-net .net-off').first().textContent(), `Last problem getting a song: ${ODD}`);
      assert.equal(await page.locator('.vel-net .net-choice b b, .vel-net button b').count(), 0, 'no markup from the names');
      await page.keyboard.press('Escape');
      await page.locator('.vel-net').waitFor({ state: 'detached' });
      assert.deepEqual(view.errors, []);
    } finally {
      await view.close();
    }
  });

  it('opened again while a join waits: one panel remains and the first panel\'s join stops asking', async () => {
    const { backend, view, page } = await panel_page({
      net_find: () => [{ ip: '10.0.0.9', port: 47822, name: 'Den' }],
      net_join: () => 'pending',
    }, { clock: true });
    try {
      await page.clock.pauseAt(await page.evaluate(() => Date.now() + 1000));
      await open_panel(page);
      await panel_button(page, 'FIND MUSIC SERVERS').click();
      await panel_button(page, 'JOIN Den').click();
      await page.locator('.vel-net .net-wait', { hasText: 'Waiting for ALLOW on Den...' }).waitFor();
      await page.clock.runFor(3100);
      await backend.wait_for('net_join', () => calls(backend, 'net_join').length === 2);

      await open_panel(page);
      await page.locator('.vel-net button', { hasText: 'FIND MUSIC SERVERS' }).waitFor();
      assert.equal(await page.locator('.te-wrap').count(), 1);
      await page.clock.runFor(10000);
      assert.equal(calls(backend, 'net_join').length, 2);
      assert.equal(await page.locator('.vel-net .net-wait').count(), 0);
    } finally {
      await view.close();
    }
  });

  it('a cache size the client refuses shows as a problem on the status line', async () => {
    const joined = net_state({ mode: 'server', parent: { ip: '10.0.0.9', port: 47822, name: 'Den', token: '' }, cache_mb: 3000 });
    const { backend, view, page } = await panel_page({
      net_state: () => joined,
      net_cache: () => { throw 'disk full'; },
    });
    try {
      await open_panel(page);
      const select = page.locator('.vel-net select');
      await select.waitFor();
      assert.equal(await select.evaluate((s) => s.selectedIndex), -1, '3000 MB is none of the sizes');
      await select.selectOption('2048');
      const sent = await backend.wait_for('net_cache');
      assert.deepEqual(sent.args, { mb: 2048 });
      await page.locator('#st', { hasText: 'Problem: disk full' }).waitFor();
    } finally {
      await view.close();
    }
  });
});
