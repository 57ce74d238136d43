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

describe('user manual page', () => {
  const marked = (page) => page.$$eval('#contents a.on', (links) => links.map((a) => a.textContent));

  it('zooms a picture until Escape or a click, and marks the section being read as the page scrolls', async () => {
    const backend = new StandInBackEnd();
    const view = await open_page(backend, { path: '/manual/index.html' });
    try {
      const { page } = view;
      assert.equal(await page.title(), 'VELMO - User Manual');
      assert.deepEqual(await marked(page), ['Quick start']);

      await page.locator('figure img[src="img/strip.png"]').click();
      await page.locator('#zoom.open img[src$="img/strip.png"]').waitFor();
      await page.keyboard.press('Escape');
      await page.locator('#zoom').waitFor({ state: 'hidden' });
      await page.locator('figure img[src="img/tags.png"]').click();
      await page.locator('#zoom.open').click();
      await page.locator('#zoom').waitFor({ state: 'hidden' });

      // A heading just inside the 120 px reading margin counts as being read.
      await page.evaluate(() => {
        document.documentElement.style.scrollBehavior = 'auto';
        scrollTo(0, document.getElementById('keys').offsetTop - 100);
      });
      await page.waitForFunction(() => document.querySelector('#contents a.on')?.textContent === 'Keyboard');
      await page.evaluate(() => scrollTo(0, 0));
      await page.waitForFunction(() => document.querySelector('#contents a.on')?.textContent === 'Quick start');
      assert.deepEqual(await marked(page), ['Quick start']);

      assert.deepEqual(view.errors, []);
      assert.deepEqual(backend.calls, [], 'the manual calls nothing');
    } finally {
      await view.close();
    }
  });

  it('leaves out the contents column in a window 900 px wide, and keeps it just wider', async () => {
    const view = await open_page(new StandInBackEnd(), { path: '/manual/index.html' });
    try {
      const { page } = view;
      for (const [width, shown] of [[900, false], [901, true]]) {
        await page.setViewportSize({ width, height: 700 });
        await page.locator('#contents').waitFor({ state: shown ? 'visible' : 'hidden' });
        const left = await page.locator('main').evaluate((m) => m.getBoundingClientRect().left);
        assert.equal(left, shown ? 250 : 20, `text column at ${width} px`);
      }
    } finally {
      await view.close();
    }
  });
});
