import assert from 'node:assert/strict';
import { after, describe, it } from 'node:test';

import { close_browser, open_started_page } from './harness.js';

after(close_browser);

// Shows `message` in the player's marquee and waits for the clear-text
// marquee to draw it.
async function show_message(page, message) {
  await page.evaluate(async (m) => {
    (await window.__vel_test_page).webamp.store.dispatch({ type: 'SET_USER_MESSAGE', message: m });
  }, message);
  await page.waitForFunction((m) => document.querySelector('#main-window vel-marquee .mq-t')?.textContent === m, message);
}

const marquee = (page) => page.locator('#webamp #main-window > vel-marquee').evaluate((el) => ({
  texts: [...el.querySelectorAll('.mq-t')].map((t) => t.textContent),
  runs: el.querySelectorAll('.mq-run').length,
  gap: el.querySelector('.mq-gap')?.textContent ?? null,
  shift: el.style.getPropertyValue('--shift'),
  seconds: parseFloat(el.querySelector('.mq-run')?.style.animationDuration ?? '0'),
  width: el.querySelector('.mq-t').offsetWidth + (el.querySelector('.mq-gap')?.offsetWidth ?? 0),
  colour: getComputedStyle(el).color,
  shown: getComputedStyle(el).display !== 'none',
}));

describe('clear text', () => {
  it('draws a short text still and a long one as a seamless loop in the skin colour', async () => {
    const { view, page } = await open_started_page();
    try {
      assert.ok(await page.evaluate(() => document.body.classList.contains('cleartext')), 'on unless switched off');
      await show_message(page, 'Volume: 42%');
      const short = await marquee(page);
      assert.deepEqual(short.texts, ['Volume: 42%']);
      assert.equal(short.runs, 0, 'a text narrower than the marquee does not scroll');
      assert.equal(short.shift, '');
      assert.ok(short.shown);
      const normal = await page.evaluate(async () => (await window.__vel_test_page).webamp.store.getState().display.skinPlaylistStyle?.normal);
      if (normal) assert.equal(short.colour, await page.evaluate((c) => { const d = document.createElement('i'); d.style.color = c; document.body.append(d); const v = getComputedStyle(d).color; d.remove(); return v; }, normal));

      const long = 'A rather long song title that cannot fit in the marquee at once';
      await show_message(page, long);
      const loop = await marquee(page);
      assert.deepEqual(loop.texts, [long, long], 'the text, then its copy after the gap');
      assert.equal(loop.runs, 1);
      assert.equal(loop.gap, '***');
      assert.equal(loop.shift, `-${loop.width}px`, 'one loop moves by the text and the gap');
      assert.ok(Math.abs(loop.seconds - Math.max(4, loop.width / 24)) < 0.001, `${loop.seconds} s for ${loop.width} px`);
      assert.deepEqual(view.errors, []);
    } finally {
      await view.close();
    }
  });

  it('leaves the player its own marquee when switched off', async () => {
    const { view, page } = await open_started_page({ clearText: false });
    try {
      assert.equal(await page.evaluate(() => document.body.classList.contains('cleartext')), false);
      assert.equal(await page.locator('#webamp #main-window #marquee').evaluate((el) => getComputedStyle(el).opacity), '1');
      assert.equal(await page.locator('#webamp #main-window > vel-marquee').count(), 0);
    } finally {
      await view.close();
    }
  });
});
