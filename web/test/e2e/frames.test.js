import assert from 'node:assert/strict';
import { after, describe, it } from 'node:test';

import { FAKE_MEDIA_SCRIPT } from './fake-media.js';
import { QUIET_LAYOUT, StandInBackEnd, close_browser, open_page } from './harness.js';

after(close_browser);

// The visuals code the page loads on demand, replaced by a visualizer that
// only counts its frames (window.__vis_frames).
const COUNTING_VISUALS = `
window.__vis_frames = 0;
export const butterchurn = {
  createVisualizer() {
    return {
      connectAudio() {},
      launchSongTitleAnim() {},
      loadPreset() {},
      setRendererSize() {},
      render() { window.__vis_frames++; },
    };
  },
};
export function base_presets() {
  return Array.from({ length: 3 }, (_, i) => ({ name: 'preset ' + i, butterchurnPresetObject: { i } }));
}
`;

// Counts the animation frames the page runs and the ones it has asked for
// and not had yet; the page looks the function up at each call, so wrapping
// it now catches every later request.
const COUNT_FRAMES = () => {
  const request = window.requestAnimationFrame.bind(window);
  const cancel = window.cancelAnimationFrame.bind(window);
  const asked = new Set();
  window.__frames = { ran: 0, pending: () => asked.size };
  window.requestAnimationFrame = (f) => {
    const id = request((t) => {
      asked.delete(id);
      window.__frames.ran++;
      f(t);
    });
    asked.add(id);
    return id;
  };
  window.cancelAnimationFrame = (id) => {
    asked.delete(id);
    cancel(id);
  };
};

// The page with one song in its playlist in the layout a first start gets
// (the visuals window open, the default backdrop), on a clock the test moves.
async function first_start_page(settings = {}, title = 'ONE') {
  const song = '/music/one.wav';
  const backend = new StandInBackEnd({
    settings: JSON.stringify({ v: 4, libOpen: false, playlist: [{ p: song, t: title }], ...settings }),
    files: { [song]: Buffer.alloc(0) },
  });
  const view = await open_page(backend, {
    init: [FAKE_MEDIA_SCRIPT], clock: true, scripts: { '**/visuals-code-*.js': COUNTING_VISUALS },
  });
  await backend.wait_for('app_ready', () => true, 30000);
  await view.page.evaluate(() => window.__vel_test_page.then(() => true));
  return view;
}

// Counts the frames in which the backdrop and the visuals window's Code Rain
// drew (window.__drawn), by the frame numbers COUNT_FRAMES keeps.
const COUNT_DRAWN = () => {
  window.__drawn = { backdrop: 0, rain: 0 };
  const last = {};
  const kind = (canvas) => (canvas.matches('#vel-backdrop > canvas') ? 'backdrop'
    : canvas.matches('#webamp .gen-window canvas.code-rain') ? 'rain' : null);
  for (const name of ['fillRect', 'putImageData', 'drawImage']) {
    const own = CanvasRenderingContext2D.prototype[name];
    CanvasRenderingContext2D.prototype[name] = function (...args) {
      const k = kind(this.canvas);
      if (k && last[k] !== window.__frames.ran) {
        last[k] = window.__frames.ran;
        window.__drawn[k]++;
      }
      return own.apply(this, args);
    };
  }
};

const player = (page, action) => page.evaluate(async (a) => (await window.__vel_test_page).webamp[a](), action);
const counts = (page) => page.evaluate(() => ({ frames: window.__frames.ran, pending: window.__frames.pending(), vis: window.__vis_frames }));
const set_hidden = (page, hidden) => page.evaluate((h) => {
  Object.defineProperty(document, 'visibilityState', { value: h ? 'hidden' : 'visible', configurable: true });
  Object.defineProperty(document, 'hidden', { value: h, configurable: true });
  document.dispatchEvent(new Event('visibilitychange'));
}, hidden);

// The frames the page runs while its clock moves on `ms`, after a first
// second in which what was under way ends.
async function frames_over(page, ms) {
  await page.clock.runFor(1000);
  const before = await counts(page);
  await page.clock.runFor(ms);
  const now = await counts(page);
  return { frames: now.frames - before.frames, vis: now.vis - before.vis, pending: now.pending };
}

describe('the page\'s frames', () => {
  it('are taken while a song plays in sight, and none while the main window is hidden or the player paused', async () => {
    // The backdrop moves paused or not: without it, the player's own loops rest.
    const view = await first_start_page({ backdrop: 'off' });
    const { page } = view;
    try {
      await player(page, 'play');
      await page.waitForFunction(() => window.__fake_media.engine?.status === 'PLAYING' && window.__vis_frames > 0);
      await page.evaluate(COUNT_FRAMES);
      await page.clock.pauseAt(await page.evaluate(() => Date.now() + 1000));

      const playing = await frames_over(page, 2000);
      assert.ok(playing.frames > 10 && playing.vis > 10, `playing in sight draws (${JSON.stringify(playing)})`);

      await set_hidden(page, true);
      assert.deepEqual(await frames_over(page, 10000), { frames: 0, vis: 0, pending: 0 }, 'hidden while playing');

      await set_hidden(page, false);
      const shown = await frames_over(page, 2000);
      assert.ok(shown.frames > 10 && shown.vis > 10, `shown again, it draws again (${JSON.stringify(shown)})`);

      await player(page, 'pause');
      await page.waitForFunction(() => window.__fake_media.engine.status === 'PAUSED');
      assert.deepEqual(await frames_over(page, 10000), { frames: 0, vis: 0, pending: 0 }, 'paused in sight');
      // The paused time blinks without an animation that would redraw the
      // page at every display frame.
      const running = () => page.evaluate(() => document.getAnimations().filter((a) => a.playState === 'running').length);
      assert.equal(await running(), 0, 'no animation runs while paused');
      // The main window's time and the playlist's small one blink together.
      const time_opacity = () => page.evaluate(() => ['#webamp .webamp-status #time',
        '#webamp #playlist-window .mini-time .character:not(.background-character)']
        .map((displayed) => getComputedStyle(document.querySelector(displayed)).opacity).join(' '));
      const seen = [];
      for (let i = 0; i < 4; i++) {
        await page.clock.runFor(1000);
        seen.push(await time_opacity());
      }
      assert.deepEqual(new Set(seen), new Set(['0 0', '1 1']), `the paused times blink (${seen})`);
      if (seen.at(-1) === '1 1') await page.clock.runFor(1000);
      assert.equal(await time_opacity(), '0 0', 'hidden before playing again');
      await player(page, 'play');
      await page.waitForFunction(() => window.__fake_media.engine.status === 'PLAYING');
      assert.equal(await time_opacity(), '1 1', 'playing again, the times show');
      assert.deepEqual(view.errors, []);
    } finally {
      await view.close();
    }
  });

  it('are taken by the backdrop and the window\'s Code Rain stopped or paused, and by neither while covered or hidden', async () => {
    // The windows at their classic size, so the backdrop shows beside them.
    const view = await first_start_page({ visMode: 'rain', backdrop: 'aurora', size: 1 });
    const { page } = view;
    // The frames each drew in `ms`, after a first second in which what was
    // under way ends.
    const drawn_over = async (ms) => {
      await page.clock.runFor(1000);
      const before = await page.evaluate(() => ({ ...window.__drawn, frames: window.__frames.ran }));
      await page.clock.runFor(ms);
      return page.evaluate((b) => ({
        backdrop: window.__drawn.backdrop - b.backdrop,
        rain: window.__drawn.rain - b.rain,
        frames: window.__frames.ran - b.frames,
        pending: window.__frames.pending(),
      }), before);
    };
    const cover = (on) => page.evaluate((c) => {
      // The library panel laid over the whole stage.
      document.getElementById('vel-test-cover')?.remove();
      if (c) {
        const style = Object.assign(document.createElement('style'), { id: 'vel-test-cover' });
        style.textContent = '#lib { display: block !important; position: fixed !important; inset: 0 !important; width: 100vw !important; height: 100vh !important; }';
        document.head.append(style);
      }
      dispatchEvent(new Event('resize'));
    }, on);
    try {
      await page.waitForFunction(() => document.querySelector('#webamp .gen-window canvas.code-rain'));
      await page.evaluate(COUNT_FRAMES);
      await page.evaluate(COUNT_DRAWN);
      await page.clock.pauseAt(await page.evaluate(() => Date.now() + 1000));

      // Both at 30 frames a second or more: 60 in 2 s.
      const stopped = await drawn_over(2000);
      assert.ok(stopped.backdrop >= 40 && stopped.rain >= 40, `stopped, both move (${JSON.stringify(stopped)})`);

      await player(page, 'play');
      await page.waitForFunction(() => window.__fake_media.engine?.status === 'PLAYING');
      await player(page, 'pause');
      await page.waitForFunction(() => window.__fake_media.engine.status === 'PAUSED');
      const paused = await drawn_over(2000);
      assert.ok(paused.backdrop >= 40 && paused.rain >= 40, `paused, both move (${JSON.stringify(paused)})`);

      await cover(true);
      const covered = await drawn_over(5000);
      assert.equal(covered.backdrop, 0, `covered, the backdrop takes no frame (${JSON.stringify(covered)})`);
      await cover(false);
      const uncovered = await drawn_over(2000);
      assert.ok(uncovered.backdrop >= 40, `uncovered, the backdrop moves again (${JSON.stringify(uncovered)})`);

      await set_hidden(page, true);
      assert.deepEqual(await drawn_over(10000), { backdrop: 0, rain: 0, frames: 0, pending: 0 }, 'hidden');
      await set_hidden(page, false);
      const shown = await drawn_over(2000);
      assert.ok(shown.backdrop >= 40 && shown.rain >= 40, `shown again, both move (${JSON.stringify(shown)})`);
      assert.deepEqual(view.errors, []);
    } finally {
      await view.close();
    }
  });

  it('are not taken by the backdrop at rest in the first-start layout, where only slivers between the windows are bare', async () => {
    // The windows fill the stage: the scene would show only in lines a few
    // pixels wide, each of its frames costing a redraw of the window.
    const view = await first_start_page({ backdrop: 'aurora' });
    const { page } = view;
    try {
      // The visuals window's first picture is on its way (on a loaded
      // machine it may start late); the count's first second sees it built.
      await page.waitForFunction(() => window.__vis_frames > 0);
      await page.evaluate(COUNT_FRAMES);
      await page.clock.pauseAt(await page.evaluate(() => Date.now() + 1000));
      assert.deepEqual(await frames_over(page, 10000), { frames: 0, vis: 0, pending: 0 }, 'stopped, nothing moves');
      assert.equal(await page.locator('#vel-backdrop > canvas').count(), 0, 'no backdrop canvas in a sliver');
      assert.deepEqual(view.errors, []);
    } finally {
      await view.close();
    }
  });

  it('scroll a clear-text title too long for the marquee in the frames the analyser takes, and on at the same pace while paused', async () => {
    // With the visuals window closed, the page draws in software as it
    // does until a visualizer finds a graphics card; without the backdrop,
    // the paused page's frames are the scroll's own.
    const view = await first_start_page({ layout: QUIET_LAYOUT, backdrop: 'off' }, 'A rather long song title that cannot fit in the marquee at once');
    const { page } = view;
    const scrolled = () => page.evaluate(() => {
      const run = document.querySelector('#webamp #main-window > vel-marquee .mq-run');
      return {
        px: -parseFloat(/translateX\((.*)px\)/.exec(run.style.transform)?.[1] ?? '0'),
        loop: -parseFloat(run.parentElement.style.getPropertyValue('--shift')),
        animations: run.getAnimations().length,
      };
    });
    // Pixels scrolled from `a` to `b`, across the start of a loop.
    const advance = (a, b) => (b.px - a.px + a.loop) % a.loop;
    try {
      await player(page, 'play');
      await page.waitForFunction(() => window.__fake_media.engine?.status === 'PLAYING' &&
        document.querySelector('#webamp #main-window > vel-marquee .mq-run'));
      await page.evaluate(COUNT_FRAMES);
      await page.clock.pauseAt(await page.evaluate(() => Date.now() + 1000));
      const start = await scrolled();
      const playing = await frames_over(page, 2000);
      const moved = await scrolled();
      assert.equal(moved.animations, 0, 'drawn in software, no animation of the stylesheet steps it');
      // 3 s of play at 24 px a second.
      assert.ok(advance(start, moved) >= 60 && advance(start, moved) <= 80, `scrolled ${start.px} -> ${moved.px}`);
      // The analyser and the scroll at 30 a second, together.
      assert.ok(playing.frames >= 50 && playing.frames <= 64, `the scroll takes no frames of its own (${JSON.stringify(playing)})`);

      await player(page, 'pause');
      await page.waitForFunction(() => window.__fake_media.engine.status === 'PAUSED');
      const paused = await scrolled();
      const rest = await frames_over(page, 2000);
      const on = advance(paused, await scrolled());
      assert.ok(on >= 60 && on <= 80, `paused, the title scrolls on at 24 px a second (${on} px in 3 s)`);
      assert.ok(rest.frames <= 64, `paused, the scroll alone takes its frames at its rate (${JSON.stringify(rest)})`);
      assert.deepEqual(view.errors, []);
    } finally {
      await view.close();
    }
  });

  it('are taken by full-screen Code Rain while the player is stopped', async () => {
    // Nothing else moves: the visuals window closed, no backdrop.
    const view = await first_start_page({ visMode: 'rain', layout: QUIET_LAYOUT, backdrop: 'off' });
    const { page } = view;
    try {
      await page.evaluate(COUNT_FRAMES);
      await page.clock.pauseAt(await page.evaluate(() => Date.now() + 1000));
      const { frames, pending } = await frames_over(page, 10000);
      assert.deepEqual({ frames, pending }, { frames: 0, pending: 0 }, 'stopped, nothing draws');

      await page.evaluate(() => document.querySelector('#bar button.vis').click());
      await page.waitForFunction(() => document.body.classList.contains('saver'));
      const full = await frames_over(page, 2000);
      assert.ok(full.frames > 10, `full-screen Code Rain falls (${JSON.stringify(full)})`);
      assert.deepEqual(view.errors, []);
    } finally {
      await view.close();
    }
  });
});
