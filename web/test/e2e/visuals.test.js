import assert from 'node:assert/strict';
import { after, describe, it } from 'node:test';

import { FAKE_MEDIA_SCRIPT } from './fake-media.js';
import { StandInBackEnd, close_browser, open_page, scaled, tone_wav, wait_until } from './harness.js';

after(close_browser);

const LAYOUT = (visuals_closed) => ({
  main: { position: { left: 0, top: 0 } },
  equalizer: { position: { left: 0, top: 116 } },
  playlist: { position: { left: 0, top: 232 } },
  milkdrop: { position: { left: 275, top: 0 }, ...(visuals_closed ? { closed: true } : {}) },
});

// The visuals code the page loads on demand, replaced by a visualizer that
// draws nothing: these tests are about what surrounds it.
const QUIET_VISUALS = `
export const butterchurn = {
  createVisualizer() {
    return { connectAudio() {}, launchSongTitleAnim() {}, loadPreset() {}, setRendererSize() {}, render() {} };
  },
};
export function base_presets() {
  return Array.from({ length: 25 }, (_, i) => ({ name: 'quiet ' + i, butterchurnPresetObject: { i } }));
}
`;

const SONG = '/music/tone.wav';

async function visuals_page(settings = {}, { clock = false, fullscreen = false } = {}) {
  const backend = new StandInBackEnd({
    settings: JSON.stringify({ v: 4, libOpen: false, playlist: [{ p: SONG, t: 'TONE' }], ...settings }),
    files: { [SONG]: tone_wav(30) },
  });
  backend.fullscreen = fullscreen;
  const view = await open_page(backend, {
    init: [FAKE_MEDIA_SCRIPT],
    clock,
    scripts: { '**/visuals-code-*.js': QUIET_VISUALS },
  });
  await backend.wait_for('app_ready');
  await view.page.evaluate(() => window.__vel_test_page.then(() => true));
  return { backend, view, page: view.page };
}

const player_state = (page) => page.evaluate(async () => {
  const s = (await window.__vel_test_page).webamp.store.getState();
  return { open: s.windows.genWindows.milkdrop.open, display: s.milkdrop.display };
});
const saver_on = (page) => page.evaluate(() => document.body.classList.contains('saver'));

// Presses Shift until the full-screen visuals end: input in their first
// moments is ignored, so the first presses may not end them.
async function press_until_ended(page) {
  for (let i = 0; i < 40 && (await saver_on(page)); i++) {
    await page.clock.runFor(100);
    await page.keyboard.press('Shift');
  }
  assert.equal(await saver_on(page), false, 'the visuals ended on a key');
}

describe('the visuals on the page', () => {
  it('asks the system to stay awake while music plays, as soon as it plays or pauses', async () => {
    const { backend, view, page } = await visuals_page();
    try {
      await page.locator('#webamp #main-window #play').click();
      await backend.wait_for('keep_awake', (a) => a.on === true);
      await page.locator('#webamp #main-window #pause').click();
      await backend.wait_for('keep_awake', (a) => a.on === false);
      assert.deepEqual(backend.calls.filter((c) => c.cmd === 'keep_awake').map((c) => c.args.on), [true, false]);
      assert.deepEqual(view.errors, []);
    } finally {
      await view.close();
    }
  });

  it('start as the screensaver while music plays, and end when the idle time drops, paused or not', async () => {
    const { backend, view, page } = await visuals_page({ layout: LAYOUT(true), saverMin: 1 }, { clock: true });
    let idle = 600;
    backend.answers.idle_seconds = () => idle;
    const player = (act) => page.evaluate(async (a) => (await window.__vel_test_page).webamp[a](), act);
    // Ticks of 5 s until `test` holds: the idle time is read once a tick.
    const ticks_until = async (test, what) => {
      for (let i = 0; i < 6 && !(await test()); i++) await page.clock.runFor(5000);
      assert.ok(await test(), what);
    };
    try {
      await player('play');
      await backend.wait_for('keep_awake', (a) => a.on === true);
      await ticks_until(() => saver_on(page), 'the screensaver started');
      await player('pause');
      await page.clock.runFor(5000);
      idle = 2;
      await ticks_until(async () => !(await saver_on(page)), 'the visuals ended, paused');
      // Started by hand while paused, they still follow the idle time.
      idle = 600;
      await page.locator('#bar button.vis').click();
      await ticks_until(() => saver_on(page), 'the visuals started by hand');
      await page.clock.runFor(5000);
      idle = 2;
      await ticks_until(async () => !(await saver_on(page)), 'the visuals ended again');
      assert.deepEqual(view.errors, []);
    } finally {
      await view.close();
    }
  });

  it('started from a closed visuals window, closes it again and leaves full screen', async () => {
    const { backend, view, page } = await visuals_page({ layout: LAYOUT(true) }, { clock: true });
    try {
      assert.deepEqual(await player_state(page), { open: false, display: 'WINDOW' });
      await page.locator('#bar button.vis').click();
      await backend.wait_for('set_fullscreen', (a) => a.on === true);
      assert.deepEqual(await player_state(page), { open: true, display: 'DESKTOP' });
      assert.ok(await saver_on(page));
      assert.equal(await page.locator('#webamp').isVisible(), false, 'the player windows are hidden');
      await press_until_ended(page);
      await backend.wait_for('set_fullscreen', (a) => a.on === false);
      assert.deepEqual(await player_state(page), { open: false, display: 'WINDOW' });
      assert.deepEqual(view.errors, []);
    } finally {
      await view.close();
    }
  });

  it('shows Code Rain over the visuals window, then over the page full screen, leaving a full screen it found', async () => {
    const { backend, view, page } = await visuals_page({ layout: LAYOUT(false), visMode: 'rain' }, { clock: true, fullscreen: true });
    const window_rain = page.locator('#webamp .gen-window canvas.code-rain');
    try {
      await page.clock.runFor(500);
      assert.equal(await window_rain.count(), 1, 'Code Rain covers the visuals window');
      await page.locator('#bar button.vis').click();
      await page.clock.runFor(500);
      assert.equal(await window_rain.count(), 0, 'one Code Rain at a time');
      await backend.wait_for('is_fullscreen');
      await page.locator('#rain-host canvas.code-rain').waitFor();
      assert.ok(await page.locator('#rain-host').isVisible());
      assert.deepEqual(await player_state(page), { open: true, display: 'WINDOW' });
      await press_until_ended(page);
      assert.equal(await page.locator('#rain-host').isVisible(), false);
      assert.equal(await page.locator('#rain-host canvas').count(), 0);
      assert.deepEqual(backend.calls.filter((c) => c.cmd === 'set_fullscreen'), []);
    } finally {
      await view.close();
    }
  });

  it('hear the audio engine\'s analyser at its 2048 points: a low tone lifts the backdrop\'s bass, a 1 kHz tone does not', async () => {
    // The real audio engine, its main window's analyser drawing beside.
    const songs = { '/music/low.wav': tone_wav(30, { rate: 44100, hz: 80, level: 0.5 }), '/music/high.wav': tone_wav(30, { rate: 44100, hz: 1000, level: 0.5 }) };
    const backend = new StandInBackEnd({
      settings: JSON.stringify({ v: 4, libOpen: false, backdrop: 'aurora', layout: LAYOUT(true), playlist: Object.keys(songs).map((p) => ({ p })) }),
      files: songs,
    });
    const view = await open_page(backend, {
      init: ['window.__vel_test_reach_page = true;'], scripts: { '**/visuals-code-*.js': QUIET_VISUALS },
    });
    const { page } = view;
    const listening = () => page.evaluate(async () => {
      const p = await window.__vel_test_page;
      const analyser = p.backdrop.analyser();
      return { points: analyser?.fftSize, bass: p.backdrop.bass, status: p.webamp.store.getState().media.status };
    });
    // Whether the backdrop's bass, following the song it plays, comes to
    // hold `holds` (its frames are few on a busy machine): its last value.
    const bass_after = async (act, holds) => {
      await page.evaluate(async (a) => (await window.__vel_test_page).webamp[a](), act);
      await page.waitForFunction(() => window.__vel_test_page.then((p) => p.webamp.store.getState().media.timeElapsed > 1.5));
      let bass = null;
      const comes_to_hold = async () => {
        bass = (await listening()).bass;
        return holds(bass);
      };
      // The caller judges the last value, held or not.
      await wait_until(comes_to_hold, 15000, 'bass that holds', { every: 100 }).catch(() => {});
      return bass;
    };
    try {
      await backend.wait_for('app_ready', () => true, 30000);
      await page.evaluate(() => window.__vel_test_page.then(() => true));
      assert.equal((await listening()).points, 2048, 'the analyser the backdrop and Code Rain read');
      const low = await bass_after('play', (bass) => bass > 0.4);
      // The main window's analyser draws while a song plays.
      await page.locator('#webamp #main-window #visualizer').waitFor();
      const high = await bass_after('nextTrack', (bass) => bass < 0.1);
      assert.ok(low > 0.4, `an 80 Hz tone lifts the bass to ${low}`);
      assert.ok(high < 0.1, `a 1 kHz tone leaves the bass at ${high}`);
      assert.equal((await listening()).points, 2048);
      assert.deepEqual(view.errors, []);
    } finally {
      await view.close();
    }
  });

  it('shows no backdrop for a stored scene it does not have, and the BACK choice off', async () => {
    const { view, page } = await visuals_page({ backdrop: 'fire' });
    try {
      const backdrop = page.locator('#stage > #vel-backdrop:first-child');
      assert.equal(await backdrop.count(), 1);
      assert.equal(await backdrop.isVisible(), false);
      const back = page.locator('#bar .amenu-sel').filter({ has: page.locator('span', { hasText: /^BACK$/ }) }).locator('select');
      assert.equal(await back.inputValue(), 'off');
    } finally {
      await view.close();
    }
  });

  it('draws the backdrop only where no window lies, lit wherever it shows, and follows a window moved', async () => {
    // The windows at their classic size, the visuals window open, the default
    // scene: most of the stage is bare.
    const { view, page } = await visuals_page({ size: 1, layout: LAYOUT(false) });
    // The backdrop's canvases, the windows over it and a grid of points of the
    // stage well clear of every window (a 16-pixel square around each is
    // bare: the backdrop leaves out only the slivers between windows).
    const look = () => page.evaluate(() => {
      const box = (el) => el.getBoundingClientRect();
      const inside = (r, x, y) => x >= r.left && x < r.right && y >= r.top && y < r.bottom;
      const overlap = (a, b) => Math.min(a.right, b.right) - Math.max(a.left, b.left) > 0.5
        && Math.min(a.bottom, b.bottom) - Math.max(a.top, b.top) > 0.5;
      const canvases = [...document.querySelectorAll('#vel-backdrop, #vel-backdrop canvas')].filter((el) => el.tagName === 'CANVAS');
      const windows = [...document.querySelectorAll('#webamp .window, #vel-art, #lib')]
        .map(box).filter((r) => r.width > 0 && r.height > 0);
      const stage = box(document.getElementById('stage'));
      const bare = [];
      for (let x = stage.left + 8; x <= stage.right - 8; x += 16) {
        for (let y = stage.top + 8; y <= stage.bottom - 8; y += 16) {
          const square = { left: x - 8, top: y - 8, right: x + 8, bottom: y + 8 };
          if (!windows.some((w) => overlap(w, square))) bare.push({ x, y });
        }
      }
      const read = (canvas) => canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
      const lit = canvases.map((canvas) => {
        const data = read(canvas);
        let n = 0;
        for (let i = 0; i < data.length; i += 4) if (data[i] + data[i + 1] + data[i + 2] > 60) n++;
        return n;
      });
      const blank = canvases.filter((canvas) => read(canvas).some((v, i) => i % 4 === 3 && v < 255)).length;
      return {
        canvases: canvases.length,
        under_windows: canvases.filter((c) => windows.some((w) => overlap(box(c), w))).length,
        bare: bare.length,
        bare_unshown: bare.filter((p) => !canvases.some((c) => inside(box(c), p.x, p.y))).length,
        lit: lit.reduce((a, b) => a + b, 0),
        blank,
        main: box(document.querySelector('#webamp #main-window')),
      };
    });
    // Drawn as it should be: canvases over every bare point, none under a
    // window, each wholly drawn, some of it lit by the curtains.
    const right = (s) => s.canvases > 0 && s.under_windows === 0 && s.bare_unshown === 0 && s.blank === 0 && s.lit > 0;
    const settled = async () => {
      let seen = null;
      await wait_until(async () => right(seen = await look()), scaled(10000), 'the backdrop around the windows').catch(() => {});
      return seen;
    };
    try {
      const first = await settled();
      assert.ok(first.bare > 20, `the stage is partly bare (${JSON.stringify(first)})`);
      assert.ok(right(first), `the backdrop lies only around the windows (${JSON.stringify(first)})`);

      // The main window dragged by its title bar well away from where it was.
      const title = await page.locator('#webamp #main-window #title-bar').boundingBox();
      await page.mouse.move(title.x + 40, title.y + 5);
      await page.mouse.down();
      await page.mouse.move(title.x + 240, title.y + 305, { steps: 8 });
      await page.mouse.up();
      const moved = await settled();
      assert.ok(Math.abs(moved.main.top - first.main.top) > 100, `the window moved (${JSON.stringify(moved.main)})`);
      assert.ok(right(moved), `the backdrop follows the moved window (${JSON.stringify(moved)})`);
      assert.deepEqual(view.errors, []);
    } finally {
      await view.close();
    }
  });

  it('reads the three preset packs in a worker once the visuals show, not their minified copies, and no other pack', async () => {
    const { view, page } = await visuals_page({ layout: LAYOUT(true) });
    const pack = (url) => /\/((?:all|base|extra|image|imageData|md1|minimal|nonMinimal|presetPackMeta)(?:\.min)?)-[A-Z0-9]+\.js$/.exec(url)?.[1];
    const requested = [];
    page.context().on('request', (r) => requested.push(r.url()));
    const read_by_page = () => page.evaluate(() => performance.getEntriesByType('resource').map((e) => e.name));
    try {
      assert.deepEqual((await read_by_page()).filter(pack), [], 'nothing while the visuals window is closed');
      await page.evaluate(async () => (await window.__vel_test_page).webamp.store.dispatch({ type: 'TOGGLE_WINDOW', windowId: 'milkdrop' }));
      await page.evaluate(async () => { window.__player = (await window.__vel_test_page).webamp; });
      await page.waitForFunction(() => window.__player.store.getState().milkdrop.presets.length > 25,
        null, { polling: 200, timeout: scaled(60000) });
      const presets = await page.evaluate(() => window.__player.store.getState().milkdrop.presets
        .map((p) => ({ name: p.name, warp: typeof p.preset?.warp })));
      // The three packs' presets, each a whole preset: the stand-in code's own are not among them.
      assert.ok(presets.length > 300, `${presets.length} presets`);
      assert.ok(presets.every((p) => p.warp === 'string' && !p.name.startsWith('quiet ')));
      assert.ok((await read_by_page()).some((url) => /\/presets-worker-[A-Z0-9]+\.js$/.test(url)));
      assert.deepEqual((await read_by_page()).filter(pack), [], 'no pack is read on the page');
      assert.deepEqual(requested.map(pack).filter(Boolean).sort(), ['base', 'extra', 'md1']);
      assert.deepEqual(view.errors, []);
    } finally {
      await view.close();
    }
  });
});
