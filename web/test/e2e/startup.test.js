import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, describe, it } from 'node:test';

import { FAKE_MEDIA_SCRIPT } from './fake-media.js';
import { StandInBackEnd, WEB_OUT, close_browser, open_page, wait_until } from './harness.js';

after(close_browser);

const splash_texts = (backend) => backend.calls.filter((c) => c.cmd === 'splash_set').map((c) => c.args.text);
// The built files that carry a source module, as the page asks for them.
function files_with(source) {
  const { outputs } = JSON.parse(readFileSync(join(WEB_OUT, '.metafile.json'), 'utf8'));
  const files = Object.entries(outputs).filter(([, out]) => out.inputs[source]).map(([file]) => file.split('/').pop());
  assert.ok(files.length, `no built file carries ${source}`);
  return files;
}

const fake_calls = (page, name) => page.evaluate((n) => window.__fake_media.calls.filter((c) => c[0] === n), name);

// The player is laid out before the page reports ready, which on a busy
// machine takes a while.
async function started(backend, opts) {
  const view = await open_page(backend, { init: [FAKE_MEDIA_SCRIPT], ...opts });
  await backend.wait_for('app_ready', () => true, 30000);
  return view;
}

describe('page start-up', () => {
  it('a first start with no settings shows the player with the defaults and saves them after a change', async () => {
    const backend = new StandInBackEnd();
    const view = await started(backend);
    try {
      const { page } = view;
      await page.locator('#webamp #main-window').waitFor();
      const names = backend.names();
      const steps = ['net_state', 'load_settings', 'exists', 'app_ready'];
      assert.deepEqual(names.filter((n) => steps.includes(n)), ['net_state', 'load_settings', 'app_ready'],
        'no saved songs to check');
      assert.deepEqual(splash_texts(backend), [
        'Loading settings...', 'Loading skins, visuals and your playlist...', 'Starting the player...',
      ]);
      const line = await backend.wait_for('diag_log', (a) => a.text.startsWith('[main] page started'));
      assert.match(line.args.text, /^\[main\] page started 1280x760$/);

      await page.keyboard.press('ArrowUp');
      const save = await backend.wait_for('save_settings');
      const saved = JSON.parse(save.args.data);
      assert.equal(saved.v, 4);
      assert.equal(saved.xfade, 5);
      assert.equal(saved.libOpen, true);
      assert.deepEqual(saved.smartViews.map((v) => v.id), ['party', 'fresh', 'rediscover']);
      assert.deepEqual(saved.playlist, []);
      assert.deepEqual(view.outside, []);
      assert.deepEqual(view.errors, []);
    } finally {
      await view.close();
    }
  });

  it('restores the saved playlist, player settings and position, and hands the crossfade length to the engine', async () => {
    const settings = {
      v: 4,
      xfade: 8,
      volume: 30,
      balance: -50,
      timeMode: 'REMAINING',
      eq: { on: false, sliders: { preamp: 60, 60: 80 } },
      playlist: [{ p: '/music/gone.wav' }, { p: '/music/one.wav', t: 'One', a: 'Artist' }, { p: '/music/two.wav', t: 'Two' }],
      current: 2,
      pos: 40,
    };
    const backend = new StandInBackEnd({
      settings: JSON.stringify(settings),
      files: { '/music/one.wav': Buffer.alloc(0), '/music/two.wav': Buffer.alloc(0) },
    });
    const view = await started(backend);
    try {
      const { page } = view;
      const exists = await backend.wait_for('exists');
      assert.deepEqual(exists.args.paths, ['/music/gone.wav', '/music/one.wav', '/music/two.wav']);
      await page.locator('#webamp #playlist-window').waitFor();
      await page.waitForFunction(() => window.__fake_media.calls.some((c) => c[0] === 'seekToTime'));

      const loads = await fake_calls(page, 'loadFromUrl');
      assert.match(loads.at(-1)[1], /\/asset\/%2Fmusic%2Ftwo\.wav$/);
      assert.equal(loads.at(-1)[2], false, 'the current song is selected, not played');
      assert.deepEqual((await fake_calls(page, 'seekToTime'))[0], ['seekToTime', 40]);
      assert.equal(await page.evaluate(async () => (await window.__vel_test_page).webamp.store.getState().media.status), 'PAUSED',
        'a song left part-way comes back paused at its place');
      assert.deepEqual((await fake_calls(page, 'setVolume')).at(-1), ['setVolume', 30]);
      assert.deepEqual((await fake_calls(page, 'setBalance')).at(-1), ['setBalance', -50]);
      assert.deepEqual((await fake_calls(page, 'setEqBand')).find((c) => c[1] === 60), ['setEqBand', 60, 80]);
      assert.ok((await fake_calls(page, 'disableEq')).length > 0);
      assert.equal(await page.evaluate(() => window.__fake_media.settings.seconds), 8);
      assert.equal(await page.evaluate(() => window.__fake_media.settings.can_advance), false, 'the last song has none after it');
      const rows = await page.locator('#playlist-window .playlist-track-titles .track-cell').allTextContents();
      assert.equal(rows.length, 2);
      assert.match(rows[0], /Artist - One/);

      await backend.emit('vel-tray', 'toggle');
      await page.waitForFunction(() => window.__fake_media.calls.some((c) => c[0] === 'play'));

      // What was restored is what the next save writes back.
      await backend.emit('vel-close');
      await backend.wait_for('quit');
      const saved = JSON.parse(backend.settings);
      // Both songs were loaded once, so the stand-in's length of 180 s is known.
      assert.deepEqual(saved.playlist, [{ p: '/music/one.wav', t: 'One', a: 'Artist', d: 180 }, { p: '/music/two.wav', t: 'Two', d: 180 }]);
      assert.deepEqual([saved.current, saved.pos, saved.xfade], [1, 40, 8]);
      assert.deepEqual([saved.volume, saved.balance, saved.timeMode], [30, -50, 'REMAINING']);
      assert.deepEqual(saved.eq, { on: false, sliders: { ...saved.eq.sliders, preamp: 60, 60: 80 } });
      assert.deepEqual(view.errors, []);
    } finally {
      await view.close();
    }
  });

  it('"vel-close" with a save pending saves at once, then quits', async () => {
    const backend = new StandInBackEnd();
    const view = await started(backend);
    try {
      const { page } = view;
      await page.locator('#webamp #main-window').waitFor();
      // Up raises the volume by 2, past the player's own step of 1.
      await page.keyboard.press('ArrowUp');
      await backend.emit('vel-close');
      const quit = await backend.wait_for('quit');
      const saves = backend.calls.filter((c) => c.cmd === 'save_settings');
      assert.equal(saves.length, 1);
      assert.ok(backend.calls.indexOf(saves[0]) < backend.calls.indexOf(quit), 'saved before quitting');
      assert.equal(JSON.parse(saves[0].args.data).volume, 80);
    } finally {
      await view.close();
    }
  });

  it('a failing start shows the fatal box and still tells the back end it is ready', async () => {
    const backend = new StandInBackEnd();
    const broken = `window.__vel_test_media = () => class { constructor() { throw new Error('no audio output'); } };`;
    const view = await open_page(backend, { init: [broken] });
    try {
      await backend.wait_for('app_ready');
      const box = view.page.locator('.fatal');
      await box.waitFor();
      assert.equal(await box.innerText(), 'VELMO failed to start:\nno audio output');
    } finally {
      await view.close();
    }
  });

  it('loads the library, the lyrics panel and the visuals code only once the player has been shown', async () => {
    // The visuals code loads on the page, or in the worker the presets draw in.
    const late = {
      library: files_with('src/library/library.js'),
      lyrics: files_with('src/lyrics/lyrics.js'),
      visuals: [...files_with('src/visuals/visuals-code.js'), ...files_with('src/visuals/worker-drawing.js')],
    };
    // The first-start layout: the visuals window open.
    const backend = new StandInBackEnd();
    const view = await started(backend);
    try {
      await backend.wait_for('diag_log', (a) => a.text.includes('phase app_ready'));
      const ready_at = backend.calls.findIndex((c) => c.cmd === 'diag_log' && c.args.text.includes('phase app_ready'));
      for (const [part, files] of Object.entries(late)) {
        // Each asked for once the page said it was ready.
        const asked = () => view.requests.find((r) => files.some((n) => r.url.endsWith(`/${n}`)));
        await wait_until(asked, 60000, `request for the ${part} code`, { every: 100 });
        assert.ok(asked().calls > ready_at, `the ${part} code was asked for before the player showed`);
      }
      assert.deepEqual(view.errors, []);
    } finally {
      await view.close();
    }
  });
});
