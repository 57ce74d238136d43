import assert from 'node:assert/strict';
import { after, describe, it } from 'node:test';

import { StandInBackEnd, close_browser, open_page } from './harness.js';

after(close_browser);

describe('splash page', () => {
  it('keeps "Starting..." while the texts are empty, shows the one set, and a press asks for the player', async () => {
    let text = '';
    const backend = new StandInBackEnd({ answers: { splash_text: () => text } });
    const view = await open_page(backend, { path: '/splash.html', clock: true });
    try {
      const { page } = view;
      assert.equal(await page.title(), 'VELMO Media Player');
      await page.clock.runFor(1000);
      assert.ok(backend.calls.filter((c) => c.cmd === 'splash_text').length >= 2, 'the page asks again and again');
      assert.equal(await page.textContent('#st'), 'Starting...');
      text = 'Loading settings...';
      await page.clock.runFor(300);
      await page.waitForFunction(() => document.getElementById('st').textContent === 'Loading settings...');
      await page.mouse.click(40, 200);
      await backend.wait_for('app_ready');
      assert.deepEqual(view.errors, []);
    } finally {
      await view.close();
    }
  });

  it('stays quiet opened outside the program', async () => {
    const backend = new StandInBackEnd();
    const view = await open_page(backend, { path: '/splash.html', clock: true, shim: false });
    try {
      const { page } = view;
      await page.clock.runFor(1000);
      await page.mouse.click(40, 200);
      await page.clock.runFor(300);
      assert.equal(await page.textContent('#st'), 'Starting...');
      assert.deepEqual(view.errors, []);
      assert.deepEqual(backend.calls, []);
    } finally {
      await view.close();
    }
  });
});
