// Drives the built pages in Debian's Chromium: a static server on loopback
// serves the build output (and songs, in the media server's address form),
// a stand-in back end in this process answers the pages' commands and relays
// events, and any request that would leave loopback fails the test.

import { readFileSync } from 'node:fs';
import { readFile } from 'node:fs/promises';
import { createServer } from 'node:http';
import { extname, join, normalize, resolve, sep } from 'node:path';
import { fileURLToPath } from 'node:url';

import { chromium } from 'playwright-core';

import { FAKE_MEDIA_SCRIPT } from './fake-media.js';

const here = fileURLToPath(new URL('.', import.meta.url));
export const WEB_OUT = resolve(process.env.VELMO_WEB_OUT ?? join(here, '..', '..', '..', 'build', 'web'));
const MEDIA_TOKEN = 'standin-token';
// The version the pages are told, the build's own.
export const VERSION = JSON.parse(readFileSync(join(here, '..', '..', 'package.json'), 'utf8')).version;
// Every wait's budget is stretched by this factor, as in the program tests: a
// wait ends as soon as its condition holds, so only a loaded machine uses it.
export const WAIT_SCALE = Number(process.env.VELMO_TEST_WAIT_SCALE ?? 3);

// A deadline of `ms` on an unloaded machine, stretched by the wait scale:
// every deadline of the page tests goes through here (Playwright's own
// waits, the tests' timeouts, the waits below).
export const scaled = (ms) => ms * WAIT_SCALE;

// Polls `test` (plain or async) every `every` ms until it gives a truthy
// value, which it answers; fails naming what was awaited, `what`, when none
// came within `ms` times the wait scale.
export async function wait_until(test, ms, what, { every = 50 } = {}) {
  const end = Date.now() + scaled(ms);
  for (;;) {
    const value = await test();
    if (value) return value;
    if (Date.now() > end) throw new Error(`no ${what} within ${ms} ms times the wait scale ${WAIT_SCALE}`);
    await new Promise((r) => setTimeout(r, every));
  }
}

const CHROMIUM_ARGS = [
  '--no-sandbox',
  '--disable-gpu',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
  '--no-first-run',
  '--autoplay-policy=no-user-gesture-required',
];

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.json': 'application/json',
  '.png': 'image/png',
  '.svg': 'image/svg+xml',
  '.woff2': 'font/woff2',
  '.wsz': 'application/octet-stream',
  '.wav': 'audio/wav',
};
// The media route answers songs as WAV whatever their names, pictures by type.
const PICTURE_TYPES = { '.jpg': 'image/jpeg', '.jpeg': 'image/jpeg', '.png': 'image/png' };
// The maker's site the stand-in gives the pages; nothing is ever sent there.
export const STAND_IN_MAKER_URL = 'http://127.0.0.1:9/maker';

// One browser per test process, shared by its tests; each page gets a fresh
// context (launch() already runs on a temporary profile).
let browser_promise = null;

export function shared_browser() {
  browser_promise ??= chromium.launch({ executablePath: '/usr/bin/chromium', headless: true, args: CHROMIUM_ARGS });
  return browser_promise;
}

export async function close_browser() {
  if (browser_promise) await (await browser_promise).close();
  browser_promise = null;
}

function send_bytes(req, res, bytes, type) {
  const range = /^bytes=(\d*)-(\d*)$/.exec(req.headers.range ?? '');
  let start = 0;
  let end = bytes.length - 1;
  if (range) {
    start = range[1] ? Number(range[1]) : bytes.length - Number(range[2]);
    end = range[1] && range[2] ? Math.min(Number(range[2]), end) : end;
    if (start > end) {
      res.writeHead(416, { 'Content-Range': `bytes */${bytes.length}` });
      res.end();
      return;
    }
  }
  const headers = { 'Content-Type': type, 'Accept-Ranges': 'bytes', 'Content-Length': end - start + 1 };
  if (range) headers['Content-Range'] = `bytes ${start}-${end}/${bytes.length}`;
  res.writeHead(range ? 206 : 200, headers);
  res.end(req.method === 'HEAD' ? undefined : bytes.subarray(start, end + 1));
}

// Serves the build output, and the back end's songs under
// /{token}/asset/{encoded path} as the program's media server does.
async function start_server(backend, web_out) {
  const server = createServer(async (req, res) => {
    try {
      const url = new URL(req.url, 'http://127.0.0.1');
      const asset = `/${MEDIA_TOKEN}/asset/`;
      if (url.pathname.startsWith(asset)) {
        const song = backend.files.get(decodeURIComponent(url.pathname.slice(asset.length)));
        if (!song) {
          res.writeHead(404).end();
          return;
        }
        send_bytes(req, res, song, PICTURE_TYPES[extname(url.pathname).toLowerCase()] ?? 'audio/wav');
        return;
      }
      const rel = normalize(decodeURIComponent(url.pathname === '/' ? '/index.html' : url.pathname));
      const file = join(web_out, rel);
      if (!file.startsWith(web_out + sep)) {
        res.writeHead(403).end();
        return;
      }
      send_bytes(req, res, await readFile(file), TYPES[extname(file)] ?? 'application/octet-stream');
    } catch {
      res.writeHead(404).end();
    }
  });
  await new Promise((ok) => server.listen(0, '127.0.0.1', ok));
  return server;
}

// The page side of the stand-in, shaped as the program's own user script.
function shim_source(media_base) {
  return `(() => {
    const listeners = new Map();
    let next_id = 1;
    const call = (cmd, args) => window.__vel_stand_in(String(cmd), JSON.stringify(args === undefined ? {} : args))
      .then((reply) => {
        const envelope = JSON.parse(reply);
        if (Object.prototype.hasOwnProperty.call(envelope, 'err')) throw envelope.err;
        return envelope.ok;
      });
    async function listen(event, fn) {
      const id = next_id++;
      await call('plugin:event|listen', { event, handler: id });
      if (!listeners.has(event)) listeners.set(event, new Map());
      listeners.get(event).set(id, fn);
      return () => listeners.get(event)?.delete(id);
    }
    function deliver(event, payload) {
      for (const fn of [...(listeners.get(event)?.values() ?? [])]) {
        try { fn(payload); } catch (e) { setTimeout(() => { throw e; }); }
      }
    }
    Object.defineProperty(window, '__vel', { value: Object.freeze({
      invoke: call, listen, deliver,
      emit: (event, payload = null) => call('plugin:event|emit', { event, payload }),
      version: ${JSON.stringify(VERSION)}, identifier: 'com.velmo.player',
    }) });
    window.__velMediaBase = ${JSON.stringify(media_base)};
    window.__velMakerUrl = ${JSON.stringify(STAND_IN_MAKER_URL)};
    window.__velIdeaEndpoint = ${JSON.stringify(`${STAND_IN_MAKER_URL}/api/idea.php`)};
  })();`;
}

// Answers the pages' commands from fixture state and records every call.
// A command without an answer here is refused the way the program refuses a
// command it does not have yet.
export class StandInBackEnd {
  constructor({ settings = '', files = {}, answers = {} } = {}) {
    this.settings = settings;
    this.files = new Map(Object.entries(files));
    this.calls = [];
    this.pages = new Set();
    this.waiters = [];
    this.fullscreen = false;
    this.answers = {
      load_settings: () => this.settings,
      save_settings: ({ data }) => {
        this.settings = data;
        return null;
      },
      exists: ({ paths }) => paths.map((p) => this.files.has(p)),
      net_state: () => ({ mode: 'own', parent: null }),
      splash_set: () => null,
      app_ready: () => null,
      diag_log: () => null,
      take_enqueued: () => [],
      quit: () => null,
      keep_awake: () => null,
      idle_seconds: () => 0,
      is_fullscreen: () => this.fullscreen,
      set_fullscreen: ({ on }) => {
        this.fullscreen = on;
        return null;
      },
      'plugin:event|listen': () => null,
      'plugin:event|emit': ({ event, payload }) => {
        this.emit(event, payload);
        return null;
      },
      ...answers,
    };
  }

  async handle(page, cmd, args_text) {
    const args = JSON.parse(args_text);
    const call = { cmd, args, at: Date.now(), page };
    this.calls.push(call);
    for (const w of [...this.waiters]) {
      if (w.match(call)) {
        this.waiters.splice(this.waiters.indexOf(w), 1);
        w.resolve(call);
      }
    }
    const answer = this.answers[cmd];
    if (!answer) return JSON.stringify({ err: `${cmd} is not available yet` });
    try {
      return JSON.stringify({ ok: (await answer(args)) ?? null });
    } catch (e) {
      return JSON.stringify({ err: String(e?.message ?? e) });
    }
  }

  // Resolves with the first call (past or future) of `cmd` for which `pred`
  // holds, within `ms` times the wait scale.
  wait_for(cmd, pred = () => true, ms = 10000) {
    const match = (c) => c.cmd === cmd && pred(c.args);
    const seen = this.calls.find(match);
    if (seen) return Promise.resolve(seen);
    return new Promise((resolve, reject) => {
      // A waiter that was answered stops its timer: a late timer must not
      // take another test's waiter off the list.
      const timer = setTimeout(() => {
        this.waiters.splice(this.waiters.indexOf(w), 1);
        reject(new Error(`no ${cmd} call within ${ms} ms; calls: ${this.names().join(', ')}`));
      }, scaled(ms));
      const w = { match, resolve: (call) => { clearTimeout(timer); resolve(call); } };
      this.waiters.push(w);
    });
  }

  names() {
    return this.calls.map((c) => c.cmd);
  }

  // Sends a back-end event to every page, as the program does.
  async emit(event, payload = null) {
    await Promise.all([...this.pages].map((p) =>
      p.evaluate(([e, d]) => window.__vel.deliver(e, d), [event, payload]).catch(() => {})));
  }
}

// The worker the presets draw in, answering that it cannot (open_page's
// `scripts`): the presets then draw on the page.
export const NO_VISUALS_WORKER = { '**/visuals-worker-*.js': "postMessage({ type: 'can-draw', answer: false });" };

// Opens a built page with the stand-in back end. `init` is script run before
// the page's own (for example a stand-in media class); `clock` installs
// Playwright's controllable clock first; `scripts` maps a pattern of built
// file addresses to a script served in their place; `web_out` serves another
// build's output; `context` adds options to the browser context. Returns the
// page, the requests that tried to leave loopback, every request, and a close
// function.
export async function open_page(backend, {
  path = '/index.html', init = [], clock = false, scripts = {}, shim = true, web_out = WEB_OUT, context: options = {},
} = {}) {
  const server = await start_server(backend, web_out);
  const origin = `http://127.0.0.1:${server.address().port}`;
  const browser = await shared_browser();
  const context = await browser.newContext({ viewport: { width: 1280, height: 760 }, ...options });
  const outside = [];
  await context.route('**/*', (route) => {
    const host = new URL(route.request().url()).hostname;
    if (host === '127.0.0.1' || host === '[::1]' || host === 'localhost') return route.continue();
    outside.push(route.request().url());
    return route.abort();
  });
  // A stand-in for the visuals code draws on the page: the worker the
  // presets would draw in says it cannot.
  const served = Object.keys(scripts).some((p) => p.includes('visuals-code')) ? { ...NO_VISUALS_WORKER, ...scripts } : scripts;
  for (const [pattern, body] of Object.entries(served)) {
    await context.route(pattern, (route) => route.fulfill({ contentType: TYPES['.js'], body }));
  }
  await context.exposeBinding('__vel_stand_in', ({ page }, cmd, args) => backend.handle(page, cmd, args));
  if (shim) await context.addInitScript(shim_source(`${origin}/${MEDIA_TOKEN}`));
  for (const script of init) await context.addInitScript(script);
  // Every address asked for, with how many back-end calls came before it.
  const requests = [];
  context.on('request', (request) => requests.push({ url: request.url(), calls: backend.calls.length }));
  // Playwright's own waits without a timeout of their own end after 30 s.
  context.setDefaultTimeout(scaled(30000));
  const page = await context.newPage();
  if (clock) await page.clock.install();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e));
  // What the pages' content policy refuses counts as an error too: a page
  // that needs a load its policy does not allow is broken in the program.
  page.on('console', (m) => {
    if (m.type() === 'error' && m.text().includes('Content Security Policy')) errors.push(new Error(m.text()));
  });
  backend.pages.add(page);
  await page.goto(origin + path);
  return {
    page,
    origin,
    outside,
    errors,
    requests,
    async close() {
      backend.pages.delete(page);
      await context.close();
      await new Promise((ok) => server.close(ok));
    },
  };
}

// The visuals code the page loads on demand, replaced by a visualizer that
// draws nothing (open_page's `scripts`, for '**/visuals-code-*.js'): for
// tests about what surrounds the visuals.
export const QUIET_VISUALS = `
export const butterchurn = {
  createVisualizer() {
    return { connectAudio() {}, launchSongTitleAnim() {}, loadPreset() {}, setRendererSize() {}, render() {} };
  },
};
export function base_presets() {
  return Array.from({ length: 25 }, (_, i) => ({ name: 'quiet ' + i, butterchurnPresetObject: { i } }));
}
`;

// A window layout with the visuals window closed: no preset is drawn while a
// test works on the page's dialogs.
export const QUIET_LAYOUT = {
  main: { position: { left: 0, top: 0 } },
  equalizer: { position: { left: 0, top: 116 } },
  playlist: { position: { left: 0, top: 232 } },
  milkdrop: { position: { left: 275, top: 0 }, closed: true },
};

// The main page on the stand-in media with `settings`, once its whole
// start-up has settled; `answers` add to the stand-in back end.
export async function open_started_page(settings = {}, { answers = {}, clock = false } = {}) {
  const backend = new StandInBackEnd({ settings: JSON.stringify({ v: 4, ...settings }), answers });
  const view = await open_page(backend, { init: [FAKE_MEDIA_SCRIPT], clock });
  // A loaded machine takes longest over the first start of the skin and the page.
  await backend.wait_for('app_ready', () => true, 30000);
  await view.page.evaluate(() => window.__vel_test_page.then(() => true));
  return { backend, view, page: view.page };
}

// A short stereo WAV of a tone, for songs the page plays.
export function tone_wav(seconds, { rate = 22050, hz = 440, level = 0.3 } = {}) {
  const n = Math.round(seconds * rate);
  const data = Buffer.alloc(44 + n * 4);
  data.write('RIFF', 0);
  data.writeUInt32LE(36 + n * 4, 4);
  data.write('WAVEfmt ', 8);
  data.writeUInt32LE(16, 16);
  data.writeUInt16LE(1, 20);
  data.writeUInt16LE(2, 22);
  data.writeUInt32LE(rate, 24);
  data.writeUInt32LE(rate * 4, 28);
  data.writeUInt16LE(4, 32);
  data.writeUInt16LE(16, 34);
  data.write('data', 36);
  data.writeUInt32LE(n * 4, 40);
  for (let i = 0; i < n; i++) {
    const v = Math.round(Math.sin((2 * Math.PI * hz * i) / rate) * level * 32767);
    data.writeInt16LE(v, 44 + i * 4);
    data.writeInt16LE(v, 46 + i * 4);
  }
  return data;
}
