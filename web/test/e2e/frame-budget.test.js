import assert from 'node:assert/strict';
import { after, describe, it } from 'node:test';

import { FAKE_MEDIA_SCRIPT } from './fake-media.js';
import { NO_VISUALS_WORKER, StandInBackEnd, close_browser, open_page, scaled } from './harness.js';

after(close_browser);

const FULL_COST_MS = 300;

// The visuals code the page loads on demand, replaced by a visualizer whose
// frames hold the page's thread: 300 ms at the visuals window's full size,
// less in proportion to the area at a lowered size. It counts its frames and
// keeps the sizes it is given and its canvas's size in window.__slow_vis.
const SLOW_VISUALS = `
const record = (window.__slow_vis = { frames: 0, created: null, size: null, full: null, playing_at: [] });
const hold = (ms) => { const end = performance.now() + ms; while (performance.now() < end); };
export const butterchurn = {
  createVisualizer(_audio, canvas, opts) {
    record.created = [opts.width, opts.height];
    record.size = [opts.width, opts.height];
    return {
      connectAudio() {},
      launchSongTitleAnim() {},
      loadPreset() {},
      setRendererSize(w, h) { record.size = [w, h]; },
      render() {
        record.frames++;
        record.full = [canvas.width, canvas.height];
        hold(${FULL_COST_MS} * record.size[0] * record.size[1] / (canvas.width * canvas.height));
      },
    };
  },
};
export function base_presets() {
  return Array.from({ length: 25 }, (_, i) => ({ name: 'slow ' + i, butterchurnPresetObject: { i } }));
}
`;

// The page with one song in its playlist and the visuals window open.
async function one_song_page(options) {
  const song = '/music/one.wav';
  const backend = new StandInBackEnd({
    settings: JSON.stringify({ v: 4, libOpen: false, playlist: [{ p: song, t: 'ONE' }] }),
    files: { [song]: Buffer.alloc(0) },
  });
  return { backend, view: await open_page(backend, options) };
}

const frames = (page) => page.evaluate(() => window.__slow_vis.frames);
const centre = async (locator) => {
  const box = await locator.boundingBox();
  return [box.x + box.width / 2, box.y + box.height / 2];
};

describe('a visualizer with slow frames', () => {
  it('leaves a click on play and the top bar\'s menu within a few frames and lowers its drawing size', async () => {
    const { backend, view } = await one_song_page({
      init: [FAKE_MEDIA_SCRIPT],
      scripts: { '**/visuals-code-*.js': SLOW_VISUALS },
    });
    const { page } = view;
    try {
      await backend.wait_for('app_ready');
      await page.evaluate(() => window.__vel_test_page.then(() => true));
      await page.waitForFunction(() => window.__slow_vis?.created, null, { polling: 100, timeout: scaled(20000) });
      const play = await centre(page.locator('#webamp #main-window #play'));
      const menu_button = await centre(page.locator('#bar .amenu-btn').first());

      await page.mouse.click(...play);
      await page.waitForFunction(() => window.__slow_vis.frames >= 3, null, { polling: 100, timeout: scaled(30000) });
      await page.evaluate(() => window.__fake_media.engine.on('playing', () => {
        window.__slow_vis.playing_at.push(window.__slow_vis.frames);
      }));

      // Pressed while the frames run: each is handled within a few frames.
      let before = await frames(page);
      await page.mouse.click(...play);
      await page.waitForFunction(() => window.__slow_vis.playing_at.length > 0, null, { polling: 100, timeout: scaled(60000) });
      const playing_at = await page.evaluate(() => window.__slow_vis.playing_at[0]);
      assert.ok(playing_at - before <= 3, `playing came ${playing_at - before} frames after the click`);

      await page.evaluate(() => {
        const bar = document.getElementById('bar');
        new MutationObserver((_, observer) => {
          if (!bar.querySelector('.amenu.open')) return;
          window.__slow_vis.menu_at = window.__slow_vis.frames;
          observer.disconnect();
        }).observe(bar, { subtree: true, attributes: true, attributeFilter: ['class'] });
      });
      before = await frames(page);
      await page.mouse.click(...menu_button);
      await page.waitForFunction(() => window.__slow_vis.menu_at != null, null, { polling: 100, timeout: scaled(60000) });
      const opened = await page.evaluate(() => window.__slow_vis.menu_at);
      assert.ok(opened - before <= 3, `the menu opened ${opened - before} frames after the click`);

      await page.waitForFunction(() => window.__slow_vis.frames >= 15, null, { polling: 100, timeout: scaled(120000) });
      const { created, size, full } = await page.evaluate(() => window.__slow_vis);
      assert.ok(size[0] * size[1] < created[0] * created[1], `the size went down from ${created} to ${size}`);
      const cost = (FULL_COST_MS * size[0] * size[1]) / (full[0] * full[1]);
      assert.ok(cost <= 100, `a frame at ${size} costs ${cost.toFixed(0)} ms`);
      assert.deepEqual(view.errors, []);
    } finally {
      await view.close();
    }
  });
});

const LINK_MS = 120;

// The visualizer's WebGL 2 context replaced by an inert one whose program
// links each hold the page's thread for a while, as a software GL driver's
// do. Each link is counted in window.__links, and the most links any one
// task made in window.__most_links_in_a_task: a timer set at a task's first
// link runs before any task queued after that one, and ends its count. The
// contexts made are counted in window.__contexts. Making one takes a while,
// as there, and so does a context's first mipmap;
// window.__context_with_visualizer tells whether the visualizer took its
// output canvas in the task that made its context, and
// window.__mipmap_with_visualizer whether a context's first mipmap was made
// in the task that took it.
const SLOW_LINKS = `
window.__links = 0;
window.__most_links_in_a_task = 0;
window.__contexts = 0;
window.__context_with_visualizer = null;
window.__mipmap_with_visualizer = null;
(() => {
  let in_context_task = false;
  let in_visualizer_task = false;
  const hold = (ms) => { const end = performance.now() + ms; while (performance.now() < end); };
  const made = () => ({});
  let in_task = 0;
  const answers = {
    linkProgram: () => {
      window.__links++;
      if (in_task++ === 0) setTimeout(() => { in_task = 0; }, 0);
      window.__most_links_in_a_task = Math.max(window.__most_links_in_a_task, in_task);
      hold(${LINK_MS});
    },
    getShaderPrecisionFormat: () => ({ precision: 23, rangeMin: 127, rangeMax: 127 }),
    getAttribLocation: () => 0,
    getExtension: () => null,
    getParameter: () => 0,
    getError: () => 0,
    checkFramebufferStatus: () => 0x8cd5,
    isContextLost: () => false,
    // Every fence has passed: each constant, SIGNALED among them, reads 0x1000.
    getSyncParameter: () => 0x1000,
  };
  const plain = HTMLCanvasElement.prototype.getContext;
  const contexts = new WeakMap();
  HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
    if (kind === '2d' && this.closest('#webamp .gen-window') && window.__context_with_visualizer === null) {
      window.__context_with_visualizer = in_context_task;
      in_visualizer_task = true;
      setTimeout(() => { in_visualizer_task = false; }, 0);
    }
    if (kind !== 'webgl2') return plain.call(this, kind, ...rest);
    // A canvas keeps the context first made on it.
    if (contexts.has(this)) return contexts.get(this);
    window.__contexts++;
    hold(${LINK_MS});
    in_context_task = true;
    setTimeout(() => { in_context_task = false; }, 0);
    const canvas = this;
    let mipmaps = 0;
    const generateMipmap = () => {
      if (mipmaps++ > 0) return;
      window.__mipmap_with_visualizer ??= in_visualizer_task;
      hold(${LINK_MS});
    };
    contexts.set(canvas, new Proxy({}, {
      get(_, key) {
        if (key === 'canvas') return canvas;
        if (key === 'generateMipmap') return generateMipmap;
        if (key === 'drawingBufferWidth') return canvas.width;
        if (key === 'drawingBufferHeight') return canvas.height;
        if (typeof key === 'string' && /^[A-Z0-9_]+$/.test(key)) return 0x1000;
        return answers[key] ?? made;
      },
    }));
    return contexts.get(canvas);
  };
})();
`;

describe('the visualizer\'s set-up', () => {
  it('links its programs one per task, so a click on play is answered before the set-up ends', async () => {
    const { backend, view } = await one_song_page({ init: [FAKE_MEDIA_SCRIPT, SLOW_LINKS], scripts: NO_VISUALS_WORKER });
    const { page } = view;
    try {
      await backend.wait_for('app_ready', undefined, 60000);
      await page.evaluate(() => window.__fake_media.engine.on('playing', () => {
        window.__playing_at ??= window.__links;
      }));
      await page.waitForFunction(() => window.__links >= 2, null, { polling: 50, timeout: scaled(60000) });
      const play = await centre(page.locator('#webamp #main-window #play'));
      const clicked_at = await page.evaluate(() => window.__links);
      await page.mouse.click(...play);
      await page.waitForFunction(() => window.__playing_at != null, null, { polling: 50, timeout: scaled(60000) });

      const { args } = await backend.wait_for('diag_log', (a) => /visuals: set up in/.test(a.text), 60000);
      const steps = Number(/then (\d+) steps/.exec(args.text)[1]);
      const playing_at = await page.evaluate(() => window.__playing_at);
      // Over forty programs are linked as it sets up, on a context made ahead.
      assert.ok(steps >= 40, args.text);
      assert.deepEqual(await page.evaluate(() => [window.__context_with_visualizer, window.__mipmap_with_visualizer]), [false, false]);
      assert.ok(clicked_at < 30, `clicked after ${clicked_at} programs were linked`);
      assert.ok(playing_at - clicked_at <= 3, `playing came ${playing_at - clicked_at} programs after the click`);
      assert.deepEqual(view.errors, []);
    } finally {
      await view.close();
    }
  });
});

const SET_UP_PROGRAMS = 42;
const PRESET_PROGRAMS = 2;

describe('the visualizer\'s preset changes', () => {
  it('compile one program per task, and a window shown anew keeps the visualizer and its programs', async () => {
    const { backend, view } = await one_song_page({ init: [FAKE_MEDIA_SCRIPT, SLOW_LINKS], scripts: NO_VISUALS_WORKER });
    const { page } = view;
    const store = (action) => page.evaluate(async (a) => {
      const { webamp } = await window.__vel_test_page;
      if (a) webamp.store.dispatch(a);
      return webamp.store.getState().milkdrop.currentPresetIndex;
    }, action);
    const links_reach = (n) => page.waitForFunction((at) => window.__links >= at, n, { polling: 50, timeout: scaled(60000) });
    try {
      await backend.wait_for('app_ready', undefined, 60000);
      // The set-up, then the first preset.
      await links_reach(SET_UP_PROGRAMS + PRESET_PROGRAMS);
      const index = await store();
      await store({ type: 'SELECT_PRESET_AT_INDEX', index: index + 1, transitionType: 0 });
      await links_reach(SET_UP_PROGRAMS + 2 * PRESET_PROGRAMS);
      assert.equal(await page.evaluate(() => window.__most_links_in_a_task), 1);

      const [links, contexts] = await page.evaluate(() => [window.__links, window.__contexts]);
      const milkdrop = { type: 'TOGGLE_WINDOW', windowId: 'milkdrop' };
      await store(milkdrop);
      await store(milkdrop);
      await store({ type: 'SET_MILKDROP_DESKTOP', enabled: true });
      await store({ type: 'SET_MILKDROP_DESKTOP', enabled: false });
      // The window shown anew makes its visualizer before it loads this
      // change's preset.
      await store({ type: 'SELECT_PRESET_AT_INDEX', index: (await store()) + 1, transitionType: 0 });
      await links_reach(links + PRESET_PROGRAMS);
      assert.equal(await page.evaluate(() => window.__contexts), contexts);
      assert.equal(await page.evaluate(() => window.__most_links_in_a_task), 1);
      const set_ups = backend.calls.filter((c) => c.cmd === 'diag_log' && /visuals: set up in/.test(c.args.text));
      assert.equal(set_ups.length, 1);

      // Playing, its frames reach the canvas of the window on show.
      await page.evaluate(() => {
        const draw = CanvasRenderingContext2D.prototype.drawImage;
        window.__drawn_on = new Set();
        CanvasRenderingContext2D.prototype.drawImage = function (...args) {
          window.__drawn_on.add(this.canvas);
          return draw.apply(this, args);
        };
      });
      await page.mouse.click(...await centre(page.locator('#webamp #main-window #play')));
      await page.waitForFunction(() => window.__drawn_on.has(document.querySelector('#webamp .gen-window canvas')),
        null, { polling: 100, timeout: scaled(60000) });
      assert.deepEqual(view.errors, []);
    } finally {
      await view.close();
    }
  });
});

// A visualizer whose frames of one preset ("holds the page") each hold the
// page's thread for 3 s; it keeps the presets it loads and the frames it
// draws of each in window.__holding_vis. The preset packs are not read, so
// the player takes this code's own presets.
const HOLDING_VISUALS = `
const record = (window.__holding_vis = { loaded: [], frames: {} });
const hold = (ms) => { const end = performance.now() + ms; while (performance.now() < end); };
export const butterchurn = {
  createVisualizer() {
    let current = null;
    return {
      connectAudio() {},
      launchSongTitleAnim() {},
      setRendererSize() {},
      loadPreset(p) { current = p; record.loaded.push(p.name); },
      render() {
        if (!current) return;
        record.frames[current.name] = (record.frames[current.name] ?? 0) + 1;
        if (current.holds) hold(3000);
      },
    };
  },
};
export function base_presets() {
  return Array.from({ length: 25 }, (_, i) => {
    const name = i === 3 ? 'holds the page' : 'quick ' + i;
    return { name, butterchurnPresetObject: { name, holds: i === 3 } };
  });
}
`;

describe('a preset whose frame holds the page', () => {
  it('is replaced after one frame, not taken again in that run, and kept off for good once it held the page twice', async () => {
    const { backend, view } = await one_song_page({
      init: [FAKE_MEDIA_SCRIPT],
      scripts: { '**/visuals-code-*.js': HOLDING_VISUALS, '**/presets-worker-*.js': 'throw new Error("no packs here")' },
    });
    const { page } = view;
    const started = async () => {
      await page.evaluate(() => window.__vel_test_page.then(() => true));
      await page.waitForFunction(() => window.__holding_vis?.loaded.length > 0, null, { polling: 100, timeout: scaled(30000) });
      await page.locator('#webamp #main-window #play').click();
      await page.waitForFunction(() => Object.keys(window.__holding_vis.frames).length > 0, null, { polling: 100, timeout: scaled(30000) });
    };
    // Picks the preset as the preset list does.
    const pick_holding = () => page.evaluate(async () => {
      const { webamp } = await window.__vel_test_page;
      const index = webamp.store.getState().milkdrop.presets.findIndex((p) => p.name === 'holds the page');
      webamp.store.dispatch({ type: 'PRESET_REQUESTED', index, addToHistory: true });
      webamp.store.dispatch({ type: 'SELECT_PRESET_AT_INDEX', index, transitionType: 0 });
    });
    const shown = () => page.evaluate(async () => {
      const { milkdrop } = (await window.__vel_test_page).webamp.store.getState();
      return milkdrop.presets[milkdrop.currentPresetIndex].name;
    });
    const moved_off = () => page.waitForFunction(async () => {
      const { milkdrop } = (await window.__vel_test_page).webamp.store.getState();
      return milkdrop.presets[milkdrop.currentPresetIndex].name !== 'holds the page';
    }, null, { polling: 100, timeout: scaled(30000) });
    const loads_of_holding = () => page.evaluate(() => window.__holding_vis.loaded.filter((n) => n === 'holds the page').length);
    try {
      await backend.wait_for('app_ready');
      await started();
      await pick_holding();
      await backend.wait_for('diag_log', (a) => /"holds the page" held the page on this computer; another takes its place/.test(a.text), 30000);
      await page.waitForFunction(() => window.__holding_vis.loaded.at(-1) !== 'holds the page', null, { polling: 100, timeout: scaled(30000) });
      assert.equal(await page.evaluate(() => window.__holding_vis.frames['holds the page']), 1);
      assert.notEqual(await shown(), 'holds the page');

      await pick_holding();
      await moved_off();
      assert.equal(await loads_of_holding(), 1, 'picked again, it is not loaded');

      // One hold may be the machine's load: after a restart the preset is
      // drawn when picked. Held a second time, it is kept off for good.
      await page.reload();
      await started();
      await pick_holding();
      // It moves off once it has held the page again.
      await moved_off();
      assert.equal(await loads_of_holding(), 1, 'after a restart, picked, it is drawn again');

      await page.reload();
      await started();
      await pick_holding();
      await moved_off();
      assert.equal(await loads_of_holding(), 0, 'held twice, after a restart it is not loaded');
      assert.equal(await page.evaluate(() => window.__holding_vis.frames['holds the page'] ?? 0), 0);
      assert.deepEqual(view.errors, []);
    } finally {
      await view.close();
    }
  });
});
