// Every text of the bar, its menus and lists and the compact chrome's title
// bars stands out at least 4.5 : 1 from the face it is drawn on, in each of
// the page's own skins, with the colours worked out from the skin as shown.
import assert from 'node:assert/strict';
import { after, describe, it } from 'node:test';

import { FAKE_MEDIA_SCRIPT } from './fake-media.js';
import { StandInBackEnd, close_browser, open_page, scaled } from './harness.js';

after(close_browser);

// Each skin's playlist text colour, which the skin's marks start from.
const SKINS = [
  ['VELMO', '', 'rgb(0, 224, 0)'],
  ['NEON GRID', 'vel:neon', 'rgb(0, 235, 0)'],
  ['STEELWORKS', 'vel:steel', 'rgb(0, 187, 224)'],
  ['EMBER', 'vel:ember', 'rgb(224, 97, 0)'],
];

// [what, text element, pseudo-element, element with the face (null: the text's own), face drawn as]
// A face drawn as 'gradient' is a top-to-bottom gradient with the text at its middle; a
// 'see-through' one is measured over white and over black, whatever the skin shows through it.
const TEXTS = [
  ['a button', '#bar .vis', null, null, 'gradient'],
  ['a switched-on button (LIBRARY)', '#bar .lib.on', null, null, 'gradient'],
  ['a switched-on item in a menu (HD)', '#bar .amenu-item.on', null, null, 'gradient'],
  ['the open menu\'s button', '#bar .amenu.open .amenu-btn', null, null, 'gradient'],
  ['the logo', '#bar .logo', null, '#bar', 'gradient'],
  ['the status line', '#bar .st', null, '#bar', 'gradient'],
  ['a menu\'s sub-heading', '#bar .amenu-sub', null, '#bar .amenu-pop', 'colour'],
  ['a select', '#bar .amenu.open select', null, null, 'colour'],
  ['a row of a drawn list', '.vel-droplist .opt:not(.lit)', null, '.vel-droplist', 'colour'],
  ['the lit row of a drawn list', '.vel-droplist .opt.lit', null, null, 'colour'],
  ['a button of the playlist strip', '#vel-plctl .pb-nono', null, null, 'see-through'],
  ['the focused window\'s title', '#webamp #main-window #title-bar', '::after', null, 'gradient'],
  ['another window\'s title', '#webamp #playlist-window .playlist-top', '::after', null, 'gradient'],
];

function measure(rows) {
  const rgb = (text) => (text.match(/\d+(\.\d+)?/g) ?? []).slice(0, 3).map(Number);
  const linear = (c) => ((c /= 255) <= 0.04045 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4);
  const lum = ([r, g, b]) => 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
  return rows.map(([what, sel, pseudo, face_sel, kind]) => {
    const el = document.querySelector(sel);
    if (!el) return { what, missing: sel };
    const text = rgb(getComputedStyle(el, pseudo).color);
    const face_css = getComputedStyle(face_sel ? document.querySelector(face_sel) : el, face_sel ? null : pseudo);
    let face;
    if (kind === 'gradient') {
      const stops = face_css.backgroundImage.match(/rgba?\([^)]*\)/g).map(rgb);
      face = stops[0].map((v, i) => (v + stops[stops.length - 1][i]) / 2);
    } else {
      face = rgb(face_css.backgroundColor);
    }
    const ratio = (f) => {
      const [hi, lo] = [lum(text), lum(f)].sort((a, b) => b - a);
      return Math.round(((hi + 0.05) / (lo + 0.05)) * 100) / 100;
    };
    if (kind === 'see-through') {
      const alpha = Number(face_css.backgroundColor.match(/[\d.]+(?=\))/)[0]);
      const over = (under) => face.map((v) => v * alpha + under * (1 - alpha));
      return { what, text, face, ratio: Math.min(ratio(over(0)), ratio(over(255))) };
    }
    return { what, text, face, ratio: ratio(face) };
  });
}

describe('readable text in the own skins', () => {
  for (const [name, skin, list_colour] of SKINS) {
    it(name, async () => {
      const backend = new StandInBackEnd({ settings: JSON.stringify({ v: 4, skin, libOpen: true, size: -1 }) });
      const view = await open_page(backend, { init: [FAKE_MEDIA_SCRIPT] });
      try {
        const { page } = view;
        // The first page of a run starts slowly on a busy machine.
        await backend.wait_for('app_ready', () => true, 60000);
        // The skin's palette and list colours are in, and the text colours worked out from both.
        await page.waitForFunction((c) => {
          const root = getComputedStyle(document.documentElement);
          return getComputedStyle(document.querySelector('#webamp #playlist-window')).color === c
            && root.getPropertyValue('--c-btn1') && root.getPropertyValue('--c-on');
        }, list_colour, { timeout: scaled(30000) });
        await page.evaluate(async () => (await window.__vel_test_page).webamp.store.dispatch({ type: 'SET_FOCUSED_WINDOW', window: 'main' }));
        await page.locator('#bar .amenu-btn', { hasText: /^LOOK / }).click();
        await page.locator('#bar .amenu.open select').first().click();
        await page.locator('.vel-droplist').waitFor();
        const measured = await page.evaluate(measure, TEXTS);
        const short = measured.filter((m) => m.missing || !(m.ratio >= 4.5));
        assert.deepEqual(short, [], JSON.stringify(short));
        assert.deepEqual(view.errors, []);
      } finally {
        await view.close();
      }
    });
  }
});
