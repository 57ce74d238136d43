import assert from 'node:assert/strict';
import { describe, it } from 'node:test';

import { tip_place } from '../../src/dialogs/tooltip-place.js';

const page = { w: 800, h: 600 };
const size = { w: 200, h: 30 };

describe('a tooltip\'s place', () => {
  it('is below the pointer, above it at the window\'s foot, kept 2 px inside the window', () => {
    for (const [pointer, left, top] of [
      [{ x: 100, y: 100 }, 100, 118],
      [{ x: 750, y: 100 }, 598, 118],
      [{ x: 100, y: 590 }, 100, 542],
      [{ x: 100, y: 5 }, 100, 23],
    ]) {
      const place = tip_place({ pointer, size, page, menus: [], own_menu: null });
      assert.deepEqual([place.left, place.top], [left, top], JSON.stringify(pointer));
    }
  });

  it('is never over an open menu: above the pointer when below is taken, else nowhere', () => {
    const menu = { left: 50, top: 110, right: 400, bottom: 400 };
    assert.equal(tip_place({ pointer: { x: 100, y: 300 }, size, page, menus: [menu], own_menu: null }), null);
    const above = tip_place({ pointer: { x: 100, y: 100 }, size, page, menus: [menu], own_menu: null });
    assert.deepEqual(above, { left: 100, top: 52, right: 300, bottom: 82 });
  });

  it('is beside the menu for the menu\'s own items, on the left when the right has no room', () => {
    const menu = { left: 50, top: 30, right: 300, bottom: 400 };
    assert.deepEqual(tip_place({ pointer: { x: 100, y: 200 }, size, page, menus: [menu], own_menu: menu }),
      { left: 304, top: 185, right: 504, bottom: 215 });
    const wide = { left: 250, top: 30, right: 700, bottom: 400 };
    assert.deepEqual(tip_place({ pointer: { x: 300, y: 200 }, size, page, menus: [wide], own_menu: wide }),
      { left: 46, top: 185, right: 246, bottom: 215 });
  });
});
