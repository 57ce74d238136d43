import assert from 'node:assert/strict';
import { after, describe, it } from 'node:test';

import { FAKE_MEDIA_SCRIPT } from './fake-media.js';
import { QUIET_LAYOUT, StandInBackEnd, close_browser, open_page } from './harness.js';

after(close_browser);

const LONG = 'A rather long song title that cannot fit in the marquee at once';

// The started page, stopped, with the visuals window closed, on a clock the
// test moves; `message` is shown in the player's marquee.
async function idle_page(settings, message, answers = {}) {
  const backend = new StandInBackEnd({ settings: JSON.stringify({ v: 4, layout: QUIET_LAYOUT, ...settings }), answers });
  const view = await open_page(backend, { init: [FAKE_MEDIA_SCRIPT], clock: true });
  const { page } = view;
  await backend.wait_for('app_ready');
  await page.evaluate(() => window.__vel_test_page.then(() => true));
  view.backend = backend;
  await page.clock.pauseAt(await page.evaluate(() => Date.now() + 1000));
  await page.evaluate(async (m) => {
    const { webamp } = await window.__vel_test_page;
    if (m) webamp.store.dispatch({ type: 'SET_USER_MESSAGE', message: m });
  }, message);
  // Anything still settling from start-up (the player's first steps, the
  // redraws after the message) is over after a few seconds.
  await page.clock.runFor(3000);
  return { view, page };
}

// How the player's store changes while the page's clock moves on 10 s: the
// number of changes and the steps of the player's own marquee.
async function ten_idle_seconds(page) {
  const before = await page.evaluate(async () => {
    const { webamp } = await window.__vel_test_page;
    window.__store_changes = 0;
    webamp.store.subscribe(() => window.__store_changes++);
    return webamp.store.getState().display.marqueeStep;
  });
  await page.clock.runFor(10000);
  return page.evaluate(async (step) => {
    const { webamp } = await window.__vel_test_page;
    return { changes: window.__store_changes, steps: webamp.store.getState().display.marqueeStep - step };
  }, before);
}

describe('an idle page', () => {
  it('leaves the player\'s store alone, and its marquee steps only where it shows moving text', async () => {
    const cases = [
      ['clear text on, long text', {}, LONG, false],
      ['clear text off, text that fits', { clearText: false }, 'Volume: 42%', false],
      ['clear text off, long text', { clearText: false }, LONG, true],
    ];
    for (const [label, settings, message, steps] of cases) {
      const { view, page } = await idle_page(settings, message);
      try {
        const idle = await ten_idle_seconds(page);
        if (steps) {
          assert.ok(idle.steps >= 20, `${label}: the marquee moves (${idle.steps} steps)`);
        } else {
          assert.deepEqual(idle, { changes: 0, steps: 0 }, label);
        }
        assert.deepEqual(view.errors, [], label);
      } finally {
        await view.close();
      }
    }
  });

  it('asks the back end nothing at rest: no idle time, and the library watcher only for its first answer', async () => {
    const { view, page } = await idle_page({}, '', {
      library: () => ({}),
      plays: () => [],
      lib_watch: () => '0|1.2|-',
    });
    try {
      await view.backend.wait_for('library');
      // Past the start's own one-off asks (the shell's state at 10 s, the
      // update check at 15 s).
      await page.clock.runFor(20000);
      const from = view.backend.calls.length;
      await page.clock.runFor(20000);
      const asked = view.backend.names().slice(from).filter((name) => name !== 'diag_log');
      assert.deepEqual(asked, []);
      // The first answer, and one more when the library's listing came in
      // while that ask was out (a slow machine).
      const watch_asks = view.backend.names().filter((name) => name === 'lib_watch').length;
      assert.ok(watch_asks >= 1 && watch_asks <= 2, `lib_watch asked ${watch_asks} times`);
      assert.deepEqual(view.errors, []);
    } finally {
      await view.close();
    }
  });

  it('lets the player\'s marquee step again once clear text is switched off, and draws clear text again when on', async () => {
    const backend = new StandInBackEnd({ settings: JSON.stringify({ v: 4, layout: QUIET_LAYOUT }) });
    const view = await open_page(backend, { init: [FAKE_MEDIA_SCRIPT] });
    const { page } = view;
    const step = () => page.evaluate(async () => (await window.__vel_test_page).webamp.store.getState().display.marqueeStep);
    const clear_text_item = async () => {
      const look = page.locator('#bar .amenu').filter({ has: page.locator('.amenu-btn', { hasText: /^LOOK / }) });
      if (!(await look.evaluate((m) => m.classList.contains('open')))) await look.locator('.amenu-btn').click();
      await page.locator('#bar .amenu-item').filter({ hasText: /^CLEAR TEXT$/ }).click();
    };
    const shown = (text) => page.waitForFunction((t) =>
      document.querySelector('#main-window > vel-marquee .mq-t')?.textContent === t, text);
    try {
      await backend.wait_for('app_ready');
      await page.evaluate(async (m) => {
        (await window.__vel_test_page).webamp.store.dispatch({ type: 'SET_USER_MESSAGE', message: m });
      }, LONG);
      await shown(LONG);
      await clear_text_item();
      const off_at = await step();
      await page.waitForFunction(async (from) =>
        (await window.__vel_test_page).webamp.store.getState().display.marqueeStep >= from + 3, off_at);
      await clear_text_item();
      await shown(LONG);
      assert.deepEqual(view.errors, []);
    } finally {
      await view.close();
    }
  });
});
