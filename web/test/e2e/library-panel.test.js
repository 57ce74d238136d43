import assert from 'node:assert/strict';
import { after, describe, it } from 'node:test';

import { close_browser, open_started_page } from './harness.js';

after(close_browser);

const panel = (page) => page.locator('#lib').evaluate((el) => ({
  shown: el.getClientRects().length > 0,
  width: Math.round(el.getBoundingClientRect().width),
  left: Math.round(el.getBoundingClientRect().left),
  stage_right: Math.round(document.getElementById('stage').getBoundingClientRect().right),
  marked: document.querySelector('#bar button.lib').classList.contains('on'),
}));

async function saved_settings(backend, pred) {
  const call = await backend.wait_for('save_settings', (args) => pred(JSON.parse(args.data)));
  return JSON.parse(call.args.data);
}

describe('library panel', () => {
  it('sits beside the stage at its width rule and hides and shows with Alt+L', async () => {
    const { backend, view, page } = await open_started_page();
    try {
      const open = await panel(page);
      assert.deepEqual([open.shown, open.width, open.marked], [true, 560, true], '560 of a 1280 px page');
      assert.equal(open.left, open.stage_right, 'the stage ends where the panel begins');

      await page.keyboard.press('Alt+l');
      const closed = await panel(page);
      assert.deepEqual([closed.shown, closed.marked], [false, false]);
      assert.equal(closed.stage_right, 1280, 'the stage takes the whole width');
      assert.equal((await saved_settings(backend, (s) => s.libOpen === false)).libOpen, false);

      await page.locator('#bar button.lib').click();
      assert.deepEqual((await panel(page)).shown, true);
      assert.deepEqual(view.errors, []);
    } finally {
      await view.close();
    }
  });

  it('takes the width its left edge is dragged to, within the width rule', async () => {
    const { backend, view, page } = await open_started_page({ libWidth: 400 });
    try {
      const before = await panel(page);
      assert.equal(before.width, 400);
      const y = 300;
      await page.mouse.move(before.left, y);
      await page.mouse.down();
      await page.mouse.move(before.left - 100, y, { steps: 4 });
      await page.mouse.up();
      assert.equal((await panel(page)).width, 500);
      assert.equal((await saved_settings(backend, (s) => s.libWidth === 500)).libWidth, 500);

      await page.mouse.move(before.left - 100, y);
      await page.mouse.down();
      await page.mouse.move(0, y, { steps: 4 });
      await page.mouse.up();
      assert.equal((await panel(page)).width, 768, 'at most 60 % of the page, whatever is stored');
      assert.ok((await saved_settings(backend, (s) => s.libWidth > 768)).libWidth > 768, 'the dragged width is kept as it is');
    } finally {
      await view.close();
    }
  });
});
