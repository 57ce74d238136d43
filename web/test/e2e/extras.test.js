import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { createServer } from 'node:https';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, describe, it } from 'node:test';
import { fileURLToPath } from 'node:url';

import { FAKE_MEDIA_SCRIPT } from './fake-media.js';
import { QUIET_LAYOUT, STAND_IN_MAKER_URL, StandInBackEnd, VERSION, close_browser, open_page } from './harness.js';

after(close_browser);

// A 1 x 1 PNG.
const PNG = Buffer.from('iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==', 'base64');
const WITH_COVER = '/m/a/one.mp3';
const WITHOUT = '/m/b/Other Band - two.mp3';
const ROWS = '#playlist-window .playlist-track-titles .track-cell';

// The main page in Fill with two songs, the first with a folder cover.
async function extras_page({ answers = {}, init = [], page_options = {} } = {}) {
  const settings = {
    v: 4, size: 0, libOpen: false, layout: QUIET_LAYOUT,
    playlist: [{ p: WITH_COVER, t: 'ONE', a: 'Band' }, { p: WITHOUT, t: '' }],
  };
  const backend = new StandInBackEnd({
    settings: JSON.stringify(settings),
    files: { [WITH_COVER]: Buffer.alloc(0), [WITHOUT]: Buffer.alloc(0), '/m/a/folder.png': PNG },
    answers: {
      tag_read: ({ path }) => ({ path, title: '', artist: '', album: '', art: '' }),
      open_url: () => null,
      ...answers,
    },
  });
  const view = await open_page(backend, { init: [FAKE_MEDIA_SCRIPT, ...init], ...page_options });
  await backend.wait_for('app_ready', () => true, 60000);
  await view.page.evaluate(() => window.__vel_test_page.then(() => true));
  return { backend, view, page: view.page };
}

const menu = (page, name) => page.locator('#bar .amenu').filter({ has: page.locator('.amenu-btn', { hasText: new RegExp(`^${name} `) }) });
const help_item = async (page, text) => {
  await menu(page, 'HELP').locator('.amenu-btn').click();
  await page.locator('#bar .amenu-item', { hasText: text }).first().click();
};
const WEB_DIR = fileURLToPath(new URL('../..', import.meta.url));

// The maker's idea endpoint over https on loopback, with a certificate made
// for this run and signed by itself; it keeps every body it is sent. It is
// named "localhost": the pages' policy already lets them reach 127.0.0.1
// under any scheme, for the media server.
async function https_idea_site() {
  const dir = mkdtempSync(join(tmpdir(), 'velmo-idea-tls-'));
  execFileSync('openssl', ['req', '-x509', '-newkey', 'rsa:2048', '-nodes', '-days', '1', '-subj', '/CN=localhost',
    '-addext', 'subjectAltName=DNS:localhost', '-keyout', join(dir, 'key.pem'), '-out', join(dir, 'cert.pem')], { stdio: 'ignore' });
  const tls = { key: readFileSync(join(dir, 'key.pem')), cert: readFileSync(join(dir, 'cert.pem')) };
  rmSync(dir, { recursive: true, force: true });
  const received = [];
  const server = createServer(tls, (req, res) => {
    const headers = { 'Access-Control-Allow-Origin': '*', 'Content-Type': 'application/json' };
    if (req.method !== 'POST' || req.url !== '/api/idea.php') return res.writeHead(404, headers).end('{}');
    const chunks = [];
    req.on('data', (c) => chunks.push(c));
    req.on('end', () => {
      received.push(Buffer.concat(chunks).toString('utf8'));
      res.writeHead(200, headers).end('{"ok":true}');
    });
  });
  await new Promise((ok) => server.listen(0, '127.0.0.1', ok));
  return {
    origin: `https://localhost:${server.address().port}`,
    received,
    close: () => new Promise((ok) => server.close(ok)),
  };
}
const well_picture = (page) => page.locator('#vel-art img').evaluate((img) => (img.hidden ? '' : img.src));

describe('the cover well', () => {
  it("shows the folder's cover, drawn art for a song without one, and opens the tag editor on a click", async () => {
    const { view, page } = await extras_page();
    try {
      await page.locator('#vel-art.on').waitFor();
      await page.locator(ROWS).first().dblclick();
      await page.waitForFunction(() => document.querySelector('#vel-art img')?.src.endsWith(encodeURIComponent('/m/a/folder.png')));
      await page.waitForFunction(() => document.querySelector('#vel-art img').naturalWidth === 1);
      await page.locator(ROWS).nth(1).dblclick();
      await page.waitForFunction(() => document.querySelector('#vel-art img')?.src.startsWith('data:image/svg+xml'));
      assert.match(decodeURIComponent(await well_picture(page)), /Other Band/);
      await page.locator('#vel-art').click({ position: { x: 20, y: 20 } });
      await page.locator('.vel-tags').waitFor();
      assert.deepEqual(view.outside, []);
    } finally {
      await view.close();
    }
  });
});

describe('the eject and clutter-bar menus', () => {
  const labels = (page) => page.locator('.vel-eject .item').evaluateAll((items) =>
    items.map((i) => `${i.textContent}${i.classList.contains('disabled') ? ' (off)' : ''}${i.classList.contains('fun') ? ' (fun)' : ''}`));

  it('replace the eject button and the A, I, D and V buttons', async () => {
    const { backend, view, page } = await extras_page({ answers: { reveal: () => null } });
    try {
      await page.locator('#webamp #main-window #eject').click();
      assert.deepEqual(await labels(page), [
        'Add files...', 'Add folder...', 'Show in file manager', 'Find in library', 'More like this', 'Edit tags & art...',
        'Fix tags & art with Picard', 'AIR HORN! (fun)',
      ]);
      await page.locator('.vel-eject .item', { hasText: 'Show in file manager' }).click();
      assert.equal((await backend.wait_for('reveal')).args.path, WITH_COVER);
      assert.equal(await page.locator('.vel-eject').count(), 0, 'using an item closes the menu');

      await page.locator('#webamp #button-i').click();
      assert.deepEqual((await labels(page)).slice(0, 2), ['\u266A Band - ONE (off)', 'Lyrics']);
      await page.mouse.click(900, 700);
      assert.equal(await page.locator('.vel-eject').count(), 0, 'a press outside closes the menu');

      await page.locator('#webamp #button-v').click({ button: 'right' });
      assert.deepEqual(await labels(page), ['Visuals full screen', 'Visuals window', '\u2713 Show: visual presets', '  Show: Code Rain']);
      await page.locator('.vel-eject .item', { hasText: 'Code Rain' }).click();
      assert.equal(await page.locator('#bar select.vm').inputValue(), 'rain');

      // Fill, then Normal.
      await page.locator('#webamp #button-d').click();
      assert.equal(await page.locator('#bar select.size').inputValue(), '-1');
      await backend.wait_for('save_settings', (a) => JSON.parse(a.data).size === -1, 30000);
      await page.locator('#webamp #button-a').click();
      await backend.wait_for('set_on_top', (a) => a.on === true);
      // On top shows as the button's selected state, in the skin's picture.
      await page.locator('#webamp #button-a.selected').waitFor();
      assert.equal(await page.locator('#webamp #button-a').evaluate((a) => getComputedStyle(a).filter), 'none');
      await page.locator('#webamp #button-a').click();
      await backend.wait_for('set_on_top', (a) => a.on === false);
      await page.locator('#webamp #button-a:not(.selected)').waitFor();
      assert.deepEqual(view.errors, []);
    } finally {
      await view.close();
    }
  });
});

describe('thumb marks', () => {
  // The two songs rated up and down before the page starts.
  const RATES = `localStorage.setItem('vel.rates', JSON.stringify({
    s: { '\\\\m\\\\a\\\\one.mp3': 1, '\\\\m\\\\b\\\\other band - two.mp3': -1 }, a: {} }));`;

  it('are green, amber and red in the playlist and the library', async () => {
    const { view, page } = await extras_page({ init: [RATES] });
    try {
      await page.waitForFunction(() => document.querySelectorAll('#playlist-window [data-rate]').length >= 2);
      const colours = await page.evaluate(() => {
        const out = {};
        for (const cell of document.querySelectorAll('#playlist-window .track-cell[data-rate]')) {
          out[`playlist ${cell.dataset.rate}`] = getComputedStyle(cell, '::before').backgroundColor;
        }
        for (const kind of ['up', 'mid', 'down']) {
          const icon = document.body.appendChild(Object.assign(document.createElement('span'), { className: `vel-th ${kind}` }));
          out[`library ${kind}`] = getComputedStyle(icon).backgroundColor;
        }
        return out;
      });
      const [green, amber, red] = ['rgb(34, 182, 74)', 'rgb(230, 189, 98)', 'rgb(232, 115, 95)'];
      assert.deepEqual(colours, {
        'playlist up': green, 'playlist down': red, 'library up': green, 'library mid': amber, 'library down': red,
      });
    } finally {
      await view.close();
    }
  });
});

describe('the sleep timer and the air horn', () => {
  // The horn's audio context is made offline, so the test can read what it plays.
  const OFFLINE_HORN = `(() => {
    const Real = window.AudioContext;
    window.AudioContext = function (...args) {
      if (!window.__next_offline) return new Real(...args);
      window.__next_offline = false;
      window.__offline = new OfflineAudioContext(1, 44100 * 2, 44100);
      return window.__offline;
    };
  })();`;

  it('SLEEP "end of song" fades the song out, pauses it and shows "off" again', async () => {
    const { view, page } = await extras_page();
    try {
      await page.locator(ROWS).first().dblclick();
      await page.waitForFunction(() => window.__fake_media.engine?.status === 'PLAYING');
      await page.locator('#bar select.slp').evaluate((select) => {
        select.value = '-1';
        select.dispatchEvent(new Event('change'));
      });
      await page.waitForFunction(() => document.getElementById('vel-notice')?.textContent ===
        'Sleep: the music stops softly at the end of this song');
      // 1.2 s before the end of the 180 s song, inside the last 1.4 s.
      await page.evaluate(() => window.__fake_media.engine.advance(178.8));
      await page.waitForFunction(() => document.getElementById('vel-notice')?.textContent === 'Sleep timer: the music stopped');
      assert.equal(await page.evaluate(() => window.__fake_media.engine.status), 'PAUSED');
      assert.equal(await page.locator('#bar select.slp').inputValue(), '0');
      assert.deepEqual(view.errors, []);
    } finally {
      await view.close();
    }
  });

  it('AIR HORN! plays three blasts, the last one long', async () => {
    const backend = new StandInBackEnd({
      settings: JSON.stringify({ v: 4, libOpen: false, layout: QUIET_LAYOUT, playlist: [{ p: WITH_COVER, t: 'ONE' }] }),
      files: { [WITH_COVER]: Buffer.alloc(0) },
    });
    const view = await open_page(backend, { init: [FAKE_MEDIA_SCRIPT, OFFLINE_HORN] });
    try {
      const { page } = view;
      await backend.wait_for('app_ready', () => true, 60000);
      await page.evaluate(() => window.__vel_test_page.then(() => true));
      await page.locator('#webamp #main-window #eject').click();
      await page.evaluate(() => { window.__next_offline = true; });
      await page.locator('.vel-eject .item', { hasText: 'AIR HORN!' }).click();
      // The loudness of each 10 ms, from the start of the context.
      const loudness = await page.evaluate(async () => {
        const samples = (await window.__offline.startRendering()).getChannelData(0);
        const out = [];
        for (let at = 0; at + 441 <= samples.length; at += 441) {
          let sum = 0;
          for (let i = at; i < at + 441; i++) sum += samples[i] * samples[i];
          out.push(Math.sqrt(sum / 441));
        }
        return out;
      });
      const sounding = loudness.map((rms) => rms > 0.005);
      // Blasts from 0.02 s to 0.24, 0.32 to 0.54 and 0.62 to 1.52 s.
      const at = (from, to) => sounding.slice(Math.round(from * 100), Math.round(to * 100));
      for (const [from, to] of [[0.05, 0.2], [0.35, 0.5], [0.65, 1.45]]) {
        assert.ok(at(from, to).every(Boolean), `sound from ${from} to ${to} s`);
      }
      for (const [from, to] of [[0.26, 0.3], [0.56, 0.6], [1.56, 1.99]]) {
        assert.ok(!at(from, to).some(Boolean), `quiet from ${from} to ${to} s`);
      }
      assert.deepEqual(view.errors, []);
    } finally {
      await view.close();
    }
  });
});

describe('About and the update box', () => {
  it('shows the name and version, the fallback licence text, and opens the credits page', async () => {
    const { backend, view, page } = await extras_page();
    try {
      await help_item(page, 'ABOUT');
      const about = page.locator('.vel-about .te-msg');
      const named = `VELMO \u00a0v${VERSION}A music player with classic-style skins and full-screen visuals.`;
      assert.equal((await about.textContent()).slice(0, named.length), named);
      await page.locator('.vel-about button', { hasText: 'LICENCES' }).click();
      await page.locator('.vel-lic-text', { hasText: 'The licence list is made when the app is built' }).waitFor();
      await page.keyboard.press('Escape');
      await page.locator('.vel-about').waitFor({ state: 'detached' });

      await help_item(page, 'ABOUT');
      await page.keyboard.press('Enter');
      await page.locator('.vel-about').waitFor({ state: 'detached' });
      await help_item(page, 'ABOUT');
      await page.locator('.vel-about button', { hasText: 'CREDITS' }).click();
      const opened = await backend.wait_for('open_url');
      assert.equal(opened.args.url, `${STAND_IN_MAKER_URL}/credits.html`);
      await page.locator('.vel-about').waitFor({ state: 'detached' });
    } finally {
      await view.close();
    }
  });

  it('shows the notes as text, keeps the box on a background press, and saves before installing', async () => {
    let install_calls = 0;
    const { backend, view, page } = await extras_page({
      answers: {
        check_update: () => ({ version: '0.1.21', notes: '<b>x</b>' }),
        install_update: () => {
          install_calls++;
          throw 'The signature does not match';
        },
      },
    });
    try {
      await help_item(page, 'CHECK FOR UPDATES');
      const box = page.locator('.vel-upd .te-dlg');
      await box.waitFor();
      assert.match(await box.locator('.te-msg').textContent(), /^VELMO 0\.1\.21<b>x<\/b> Your playlist, library and settings are kept\./);
      assert.equal(await box.locator('.te-msg b').count(), 1);
      await page.mouse.click(3, 300);
      assert.equal(await box.isVisible(), true, 'a press beside the box leaves it');
      await box.locator('button', { hasText: 'LATER' }).click();
      await box.waitFor({ state: 'detached' });

      await help_item(page, 'CHECK FOR UPDATES');
      // The box takes the key only once it is there.
      await box.waitFor();
      await page.keyboard.press('Escape');
      await box.waitFor({ state: 'detached' });

      await help_item(page, 'CHECK FOR UPDATES');
      // A change whose own save waits 2 s: the install must not wait for it.
      await page.evaluate(async () => (await window.__vel_test_page).webamp.store.dispatch({ type: 'SET_VOLUME', volume: 33 }));
      await box.locator('button', { hasText: 'UPDATE NOW' }).click();
      await backend.wait_for('install_update');
      const installed_at = backend.calls.findIndex((c) => c.cmd === 'install_update');
      const save = backend.calls.slice(0, installed_at).findLast((c) => c.cmd === 'save_settings');
      assert.equal(JSON.parse(save?.args.data ?? '{}').volume, 33, 'saved first');
      await box.waitFor({ state: 'detached' });
      await page.locator('#st', { hasText: "The update didn't install - The signature does not match" }).waitFor();
      assert.equal(install_calls, 1);
    } finally {
      await view.close();
    }
  });
});

describe('the idea form', () => {
  it('keeps the draft across a reload', async () => {
    const { view, page } = await extras_page();
    try {
      await help_item(page, 'SEND AN IDEA');
      await page.locator('.idea-text').fill('More skins please');
      await page.locator('.idea-from').fill('Ann');
      await page.keyboard.press('Escape');
      await page.locator('.idea-wrap').waitFor({ state: 'detached' });
      await page.reload();
      await page.evaluate(() => window.__vel_test_page.then(() => true));
      await help_item(page, 'SEND AN IDEA');
      assert.equal(await page.locator('.idea-text').inputValue(), 'More skins please');
      assert.equal(await page.locator('.idea-from').inputValue(), 'Ann');
      await page.locator('.idea-box button', { hasText: 'SEND' }).click();
      await page.locator('.idea-msg.bad', { hasText: "Couldn't reach the website - no internet? Your text is kept - try again later." }).waitFor();
    } finally {
      await view.close();
    }
  });

  it('sends an idea to the https address the build was given, through the policy built for it', async () => {
    const maker = await https_idea_site();
    const web_out = mkdtempSync(join(tmpdir(), 'velmo-maker-build-'));
    try {
      execFileSync(process.execPath, ['build.mjs', '--out', web_out, `--maker-url=${maker.origin}/`], { cwd: WEB_DIR, stdio: 'ignore' });
      const site = `window.__velMakerUrl = ${JSON.stringify(maker.origin)};
        window.__velIdeaEndpoint = ${JSON.stringify(`${maker.origin}/api/idea.php`)};`;
      const { view, page } = await extras_page({ init: [site], page_options: { web_out, context: { ignoreHTTPSErrors: true } } });
      try {
        await help_item(page, 'SEND AN IDEA');
        await page.locator('.idea-text').fill('  Bigger buttons  ');
        await page.locator('.idea-box button', { hasText: 'SEND' }).click();
        await page.locator('.idea-msg', { hasText: 'Sent - thank you!' }).waitFor();
        assert.equal(maker.received.length, 1);
        assert.equal(JSON.parse(maker.received[0]).text, 'Bigger buttons');
        assert.deepEqual(view.errors, []);
      } finally {
        await view.close();
      }
    } finally {
      rmSync(web_out, { recursive: true, force: true });
      await maker.close();
    }
  });

  it('says that a build without the maker\'s address cannot send ideas or show the credits', async () => {
    // The program gives such a build's pages empty addresses.
    const no_address = "window.__velMakerUrl = ''; window.__velIdeaEndpoint = '';";
    const { backend, view, page } = await extras_page({ init: [no_address] });
    try {
      await help_item(page, 'SEND AN IDEA');
      await page.locator('.idea-msg.bad', { hasText: 'This build of VELMO has no web address to send ideas to' }).waitFor();
      assert.equal(await page.locator('.idea-box button', { hasText: 'SEND' }).isDisabled(), true);
      await page.keyboard.press('Escape');
      await page.locator('.idea-wrap').waitFor({ state: 'detached' });

      await help_item(page, 'ABOUT');
      await page.locator('.vel-about button', { hasText: 'CREDITS' }).click();
      await page.locator('#vel-notice.on', { hasText: 'This build of VELMO has no web address for the credits page' }).waitFor();
      assert.equal(backend.calls.filter((c) => c.cmd === 'open_url').length, 0);
    } finally {
      await view.close();
    }
  });
});
