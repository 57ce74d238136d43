import assert from 'node:assert/strict';
import { after, describe, it } from 'node:test';

import { FAKE_MEDIA_SCRIPT } from './fake-media.js';
import { QUIET_LAYOUT, QUIET_VISUALS, StandInBackEnd, close_browser, open_page, open_started_page, scaled } from './harness.js';

after(close_browser);

// Shows `message` in the player's marquee and waits for the clear-text
// marquee to draw it.
async function show_message(page, message) {
  await page.evaluate(async (m) => {
    (await window.__vel_test_page).webamp.store.dispatch({ type: 'SET_USER_MESSAGE', message: m });
  }, message);
  await page.waitForFunction((m) => document.querySelector('#main-window vel-marquee .mq-t')?.textContent === m, message);
}

// Counts the scrolling runs of the marquee that enter the page before their
// distance (--shift) is set: an animation drawn on the graphics card keeps
// the distance it started with.
const RECORD_RUNS = () => {
  window.__runs_without_distance = 0;
  for (const name of ['append', 'replaceChildren', 'appendChild']) {
    const own = Element.prototype[name];
    Element.prototype[name] = function (...nodes) {
      const runs = nodes.filter((n) => n instanceof Element && n.classList.contains('mq-run'));
      if (this.localName === 'vel-marquee' && runs.length && !this.style.getPropertyValue('--shift')) window.__runs_without_distance++;
      return own.apply(this, nodes);
    };
  }
};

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

  it('scrolls a long title after Next, playing, paused or stopped, and after a song ends, in both ways of drawing', async () => {
    const titles = Array.from({ length: 5 }, (_, i) => `Song number ${i + 1} has a title far too long for the marquee to show whole`);
    const songs = titles.map((t, i) => ({ p: `/music/${i + 1}.wav`, t }));
    // With the visuals window closed the page draws in software, and the
    // title scrolls on the page's frame clock; once a visualizer set up on
    // a graphics card (the stand-in's), by an animation of the stylesheet.
    for (const visuals of [false, true]) {
      const backend = new StandInBackEnd({
        settings: JSON.stringify({
          v: 4, libOpen: false, backdrop: 'off', playlist: songs,
          layout: { ...QUIET_LAYOUT, milkdrop: { ...QUIET_LAYOUT.milkdrop, closed: !visuals } },
        }),
        files: Object.fromEntries(songs.map((song) => [song.p, Buffer.alloc(0)])),
      });
      const view = await open_page(backend, {
        init: [FAKE_MEDIA_SCRIPT, `(${RECORD_RUNS})()`], scripts: { '**/visuals-code-*.js': QUIET_VISUALS },
      });
      const { page } = view;
      const player = (act) => page.evaluate(async (a) => (await window.__vel_test_page).webamp[a](), act);
      const place = () => page.evaluate(() => document.querySelector('#webamp #main-window > vel-marquee .mq-t')?.getBoundingClientRect().x);
      const scrolls = async (song, what) => {
        await page.waitForFunction((t) => document.querySelector('#webamp #main-window > vel-marquee .mq-t')?.textContent.includes(t), titles[song - 1]);
        const from = await place();
        await page.waitForFunction((x) => {
          const now = document.querySelector('#webamp #main-window > vel-marquee .mq-t')?.getBoundingClientRect().x;
          return now != null && Math.abs(now - x) >= 2;
        }, from, { timeout: scaled(5000) }).catch(() => assert.fail(`the title stands still ${what}`));
      };
      try {
        await backend.wait_for('app_ready', () => true, 30000);
        await page.evaluate(() => window.__vel_test_page.then(() => true));
        await player('play');
        await scrolls(1, 'as the first song plays');
        let song = 1;
        for (const [what, act, status] of [['playing', 'play', 'PLAYING'], ['paused', 'pause', 'PAUSED'], ['stopped', 'stop', 'STOPPED']]) {
          await player(act);
          await page.waitForFunction((s) => window.__fake_media.engine.status === s, status);
          await player('nextTrack');
          await scrolls(++song, `after Next, ${what}`);
        }
        await player('play');
        await page.evaluate(() => window.__fake_media.engine.end());
        await scrolls(++song, 'after a song ended');
        assert.deepEqual(await page.evaluate(() => window.__runs_without_distance), 0, 'every scroll entered the page with its distance');
        assert.deepEqual(view.errors, []);
      } finally {
        await view.close();
      }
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
