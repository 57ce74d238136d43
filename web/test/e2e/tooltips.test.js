import assert from 'node:assert/strict';
import { after, describe, it } from 'node:test';

import { QUIET_LAYOUT, QUIET_VISUALS, StandInBackEnd, close_browser, open_page, open_started_page } from './harness.js';

after(close_browser);

const tip_box = (page) => page.evaluate(() => {
  const tip = document.getElementById('vel-tip');
  if (!tip || tip.hidden || !tip.getClientRects().length) return null;
  const r = tip.getBoundingClientRect();
  return { text: tip.textContent, left: r.left, top: r.top, right: r.right, bottom: r.bottom, W: innerWidth, H: innerHeight };
});
const box = async (locator) => {
  const b = await locator.boundingBox();
  return { left: b.x, top: b.y, right: b.x + b.width, bottom: b.y + b.height };
};
const overlaps = (a, b) => a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;

async function hover_until_tip(page, locator, text) {
  await locator.hover();
  await page.waitForFunction((t) => {
    const tip = document.getElementById('vel-tip');
    return tip && !tip.hidden && tip.textContent === t;
  }, text);
  return tip_box(page);
}

describe('tooltips', () => {
  it('go when their menu opens, never cover an open menu and stay inside the window', async () => {
    const { view, page } = await open_started_page({ layout: QUIET_LAYOUT });
    try {
      const look = page.locator('#bar .amenu-btn', { hasText: 'LOOK' });
      await hover_until_tip(page, look, 'Skin, HD, clear text, backdrop');
      assert.equal(await look.getAttribute('title'), null, 'the web view has no title of its own to show');

      await look.click();
      const menu = page.locator('#bar .amenu.open .amenu-pop');
      await menu.waitFor();
      assert.equal(await tip_box(page), null, 'the button\'s tip goes when its menu opens');

      // The menu's own items show theirs beside the menu, not over it.
      const item = menu.locator('[title]').first();
      const text = await item.getAttribute('title');
      const tip = await hover_until_tip(page, item, text);
      assert.ok(!overlaps(tip, await box(menu)), `beside the menu: ${JSON.stringify(tip)}`);

      await page.mouse.click(600, 500);
      await menu.waitFor({ state: 'detached' }).catch(() => menu.waitFor({ state: 'hidden' }));
      assert.equal(await tip_box(page), null, 'a press takes the tip away');

      // The window's last button, at its right edge.
      const close = page.locator('#bar .wctl').last();
      const edge = await hover_until_tip(page, close, 'Close VELMO');
      assert.ok(edge.left >= 0 && edge.right <= edge.W && edge.top >= 0 && edge.bottom <= edge.H, `inside: ${JSON.stringify(edge)}`);

      await page.mouse.move(600, 500);
      assert.equal(await look.getAttribute('title'), 'Skin, HD, clear text, backdrop', 'the titles are given back');
      assert.equal(await close.getAttribute('title'), 'Close VELMO');
      assert.deepEqual(view.errors, []);
    } finally {
      await view.close();
    }
  });

  // The program's web view tells the page of the element under a pointer
  // at rest only once the pointer moves; Chromium tells it at once when the
  // page changes under the pointer, which would take the tip away by itself.
  const STILL_POINTER = `addEventListener('mouseover', (e) => {
    if (document.body.classList.contains('saver')) e.stopImmediatePropagation();
  }, true);`;

  it('none shows over full-screen visuals, the V button\'s included', async () => {
    const backend = new StandInBackEnd({ settings: JSON.stringify({ v: 4, libOpen: false, layout: QUIET_LAYOUT }) });
    const view = await open_page(backend, { init: [STILL_POINTER], scripts: { '**/visuals-code-*.js': QUIET_VISUALS } });
    const { page } = view;
    try {
      await backend.wait_for('app_ready', () => true, 30000);
      const v = page.locator('#webamp #button-v');
      await hover_until_tip(page, v, 'V - Visuals full screen (right-click: visuals menu)');
      await v.click();
      await page.waitForFunction(() => document.body.classList.contains('saver'));
      assert.equal(await tip_box(page), null);
      assert.deepEqual(view.errors, []);
    } finally {
      await view.close();
    }
  });
});
