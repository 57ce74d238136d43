import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { create_feedback, create_toaster, toast_is_bad, toast_text } from '../../src/back-end/button-feedback.js';
import {
  cover_url,
  create_logger,
  error_line,
  file_name,
  is_server_mode,
  path_of_url,
  refresh_server_mode,
  rejection_line,
  song_url,
  strip_extension,
  view_name,
} from '../../src/back-end/bridge.js';
import { deferred } from '../fakes/deferred.js';

const flush = () => new Promise((resolve) => setImmediate(resolve));

// A clock and timers that move only when told.
function fake_clock(start = 1_000_000) {
  let t = start;
  let seq = 0;
  const pending = new Map();
  return {
    now: () => t,
    timers: {
      set(fn, ms) {
        pending.set(++seq, { at: t + ms, fn });
        return seq;
      },
      clear(id) {
        pending.delete(id);
      },
    },
    async advance(ms) {
      const end = t + ms;
      for (;;) {
        let next = null;
        for (const [id, p] of pending) if (p.at <= end && (!next || p.at < next[1].at)) next = [id, p];
        if (!next) break;
        pending.delete(next[0]);
        t = next[1].at;
        next[1].fn();
        await flush();
      }
      t = end;
      await flush();
    },
  };
}

function memory_storage() {
  const map = new Map();
  return {
    map,
    getItem: (k) => (map.has(k) ? map.get(k) : null),
    setItem: (k, v) => map.set(k, String(v)),
    removeItem: (k) => map.delete(k),
  };
}

// A back end whose commands answer when the test says so; diag_log lines are kept.
function fake_back_end() {
  const lines = [];
  const calls = [];
  return {
    lines,
    calls,
    send(cmd, args) {
      if (cmd === 'diag_log') {
        lines.push(args.text);
        return Promise.resolve(null);
      }
      const d = deferred();
      calls.push({ cmd, args, ...d });
      return d.promise;
    },
  };
}

function setup({ view = 'main' } = {}) {
  const clock = fake_clock();
  const back = fake_back_end();
  const storage = memory_storage();
  const sent = [];
  const logger = create_logger({
    send: back.send,
    now: clock.now,
    storage: () => storage,
    view,
    time_text: (ms) => `T${ms}`,
    on_send: (cmd, promise) => sent.push({ cmd, promise }),
  });
  return { clock, back, storage, logger, sent };
}

describe('invoke_logged', () => {
  test('hands back the bridge promise itself and logs only commands slower than 1.5 s', async () => {
    const { clock, back, logger, sent } = setup({ view: 'lyrics' });
    const cases = [
      { ms: 1600, ok: true, line: '[lyrics] slow: own_scan took 1.6 s' },
      { ms: 1500, ok: true, line: null },
      { ms: 2440, ok: false, line: '[lyrics] slow: own_scan took 2.4 s' },
    ];
    for (const c of cases) {
      back.lines.length = 0;
      const p = logger.invoke_logged('own_scan', { a: 1 });
      assert.equal(sent.at(-1).promise, p);
      const call = back.calls.at(-1);
      assert.deepEqual(call.args, { a: 1 });
      assert.equal(p, call.promise);
      await clock.advance(c.ms);
      if (c.ok) call.resolve('answer');
      else call.reject('Disk full');
      await (c.ok ? assert.doesNotReject(p) : assert.rejects(p, (e) => e === 'Disk full'));
      await flush();
      assert.deepEqual(back.lines, c.line ? [c.line] : [], `after ${c.ms} ms`);
      assert.equal(logger.in_flight.size, 0);
    }
  });

  test('forwards diag_log untracked, so the logger never logs itself', async () => {
    const { back, logger, sent } = setup();
    await logger.invoke_logged('diag_log', { text: 'hello' });
    assert.deepEqual(back.lines, ['hello']);
    assert.equal(sent.length, 0);
    assert.equal(logger.in_flight.size, 0);
  });

  test('a bridge that throws becomes a rejection', async () => {
    const logger = create_logger({ send: () => { throw new Error('no back end'); }, storage: () => null });
    await assert.rejects(logger.invoke_logged('plays'), /no back end/);
  });
});

describe('stuck tracker', () => {
  test('keeps a record while a command waits and reports its recovery once', async () => {
    const { clock, back, storage, logger } = setup();
    const start = clock.now();
    await clock.advance(500);
    logger.invoke_logged('library', { source: 'own' });
    const records = [];
    for (let s = 1; s <= 10; s++) {
      await clock.advance(start + s * 1000 - clock.now());
      logger.track_stuck();
      records.push(storage.getItem('diag.stuck.main'));
    }
    // Written from the first tick more than 3 s after the start, rewritten every second.
    assert.deepEqual(records.slice(0, 3), [null, null, null]);
    const last = JSON.parse(records[9]);
    assert.deepEqual(last, { cmd: 'library', since: start + 500, at: start + 10000, n: 1 });
    assert.equal(new Set(records.slice(3)).size, 7);

    await clock.advance(500);
    back.calls[0].resolve([]);
    await flush();
    back.lines.length = 0;
    await clock.advance(500);
    logger.track_stuck();
    logger.track_stuck();
    assert.equal(storage.getItem('diag.stuck.main'), null);
    assert.deepEqual(back.lines, ['[main] recovered: library was waiting 9.5 s (1 command(s) waiting at once)']);
  });

  test('with timers of its own it ticks only while commands wait, and once more to report the recovery', async () => {
    const back = fake_back_end();
    const storage = memory_storage();
    let t = 0;
    const ticking = new Map();
    let next_id = 1;
    const logger = create_logger({
      send: back.send,
      now: () => t,
      storage: () => storage,
      timers: {
        set_interval: (fn) => { ticking.set(next_id, fn); return next_id++; },
        clear_interval: (id) => ticking.delete(id),
      },
    });
    const tick = () => [...ticking.values()].forEach((fn) => fn());
    logger.invoke_logged('diag_log', { text: 'x' });
    logger.invoke_logged('pick_files', {});
    assert.equal(ticking.size, 0, 'nothing timed waits');
    logger.invoke_logged('library', {});
    logger.invoke_logged('plays', {});
    assert.equal(ticking.size, 1, 'one tick for every waiting command');
    t = 4000;
    tick();
    assert.ok(storage.getItem('diag.stuck.main'));
    for (const call of back.calls.slice(1)) call.resolve([]);
    await flush();
    tick();
    assert.equal(ticking.size, 0);
    assert.equal(storage.getItem('diag.stuck.main'), null);
    assert.match(back.lines.at(-1), /recovered: library/);
  });

  test('names the oldest stuck command and counts everything in flight', async () => {
    const { clock, storage, logger } = setup();
    logger.invoke_logged('net_join', {});
    await clock.advance(1000);
    logger.invoke_logged('own_scan', {});
    await clock.advance(3500);
    logger.invoke_logged('plays', {});
    logger.track_stuck();
    const r = JSON.parse(storage.getItem('diag.stuck.main'));
    assert.equal(r.cmd, 'net_join');
    assert.equal(r.n, 3);
  });

  test('a dialog the user takes 20 s over is neither slow nor stuck, and hides no real stuck command', async () => {
    for (const dialog of ['pick_files', 'pick_folder', 'own_add_root', 'pick_image', 'picard_locate']) {
      const { clock, back, storage, logger } = setup();
      logger.invoke_logged(dialog, {});
      for (let s = 0; s < 20; s++) {
        await clock.advance(1000);
        logger.track_stuck();
        assert.equal(storage.getItem('diag.stuck.main'), null, `${dialog} after ${s + 1} s`);
      }
      logger.invoke_logged('library', { source: 'own' });
      await clock.advance(4000);
      logger.track_stuck();
      assert.deepEqual(JSON.parse(storage.getItem('diag.stuck.main')), {
        cmd: 'library', since: clock.now() - 4000, at: clock.now(), n: 1,
      });
      for (const call of back.calls) call.resolve([]);
      await flush();
      logger.track_stuck();
      await flush();
      assert.deepEqual(back.lines, ['[main] slow: library took 4.0 s',
        '[main] recovered: library was waiting 4.0 s (1 command(s) waiting at once)'], dialog);
    }
  });

  test('a page that ended while stuck is reported once at the next load', async () => {
    const { back, storage, logger } = setup();
    storage.setItem('diag.stuck.main', JSON.stringify({ cmd: 'net_find', since: 1000, at: 13600, n: 2 }));
    logger.report_last_run();
    logger.report_last_run();
    await flush();
    assert.deepEqual(back.lines, [
      '[main] LAST RUN ENDED WHILE STUCK: waiting on "net_find" for 13 s, last noted T13600 (2 command(s) waiting)',
    ]);
    assert.equal(storage.getItem('diag.stuck.main'), null);
  });

  test('unreadable records and missing storage are skipped quietly', async () => {
    const { back, storage, logger } = setup();
    storage.setItem('diag.stuck.main', '{not json');
    logger.report_last_run();
    assert.equal(storage.getItem('diag.stuck.main'), null);
    storage.setItem('diag.stuck.main', 'garbage');
    logger.track_stuck();
    await flush();
    assert.deepEqual(back.lines, []);
    const no_storage = create_logger({ send: back.send, storage: () => { throw new Error('denied'); } });
    assert.doesNotThrow(() => {
      no_storage.track_stuck();
      no_storage.report_last_run();
    });
  });
});

describe('page errors', () => {
  test('script errors and unhandled rejections become one line each', () => {
    assert.equal(
      error_line({ message: 'x is not defined', filename: 'vel://localhost/assets/main-AB12.js', lineno: 7 }),
      'error: x is not defined @ main-AB12.js:7',
    );
    assert.equal(error_line({ message: 'Script error.', filename: '', lineno: 0 }), 'error: Script error. @ :0');
    assert.equal(rejection_line(new TypeError('bad thing')), 'unhandled: bad thing');
    assert.equal(rejection_line('Command x not found'), 'unhandled: Command x not found');
    assert.equal(rejection_line(undefined), 'unhandled: undefined');
    assert.equal(rejection_line('y'.repeat(1000)).length, 400);
  });

  test('the view comes from the address, "main" by default', () => {
    assert.equal(view_name('vel://localhost/index.html?view=lyrics'), 'lyrics');
    assert.equal(view_name('vel://localhost/index.html'), 'main');
    assert.equal(view_name(undefined), 'main');
  });
});

function fake_element() {
  const classes = new Set();
  const attrs = new Map();
  return {
    isConnected: true,
    classes,
    attrs,
    classList: {
      add: (...c) => c.forEach((x) => classes.add(x)),
      remove: (...c) => c.forEach((x) => classes.delete(x)),
      contains: (c) => classes.has(c),
    },
    setAttribute: (k, v) => attrs.set(k, v),
    removeAttribute: (k) => attrs.delete(k),
  };
}

describe('button feedback', () => {
  function feedback_setup() {
    const clock = fake_clock();
    const fb = create_feedback({ mono_now: clock.now, timers: clock.timers });
    const button = fake_element();
    return { clock, fb, button };
  }

  // Presses the button, sends one command from it that settles after `ms`,
  // and returns the button's classes at a few moments.
  async function run(ms, ok) {
    const { clock, fb, button } = feedback_setup();
    fb.press(button, false);
    const d = deferred();
    fb.track('own_scan', d.promise);
    const seen = {};
    await clock.advance(Math.min(ms, 400));
    seen.early = [...button.classes];
    await clock.advance(ms - Math.min(ms, 400));
    (ok ? d.resolve : d.reject)('x');
    await flush();
    seen.settled = [...button.classes];
    seen.busy_attr = button.attrs.get('aria-busy');
    await clock.advance(1600);
    seen.after = [...button.classes];
    return seen;
  }

  test('quick answers show nothing on success and a red ring on failure; slow ones show busy, then a ring', async () => {
    assert.deepEqual(await run(200, true), { early: [], settled: [], busy_attr: undefined, after: [] });
    assert.deepEqual(await run(200, false), { early: [], settled: ['fbx-bad'], busy_attr: undefined, after: [] });
    assert.deepEqual(await run(2000, true), { early: ['fbx-busy'], settled: ['fbx-ok'], busy_attr: undefined, after: [] });
    assert.deepEqual(await run(2000, false), { early: ['fbx-busy'], settled: ['fbx-bad'], busy_attr: undefined, after: [] });
  });

  test('busy stays until every command of the button has settled; the last one decides the ring', async () => {
    const { clock, fb, button } = feedback_setup();
    fb.press(button, true);
    assert.ok(button.classes.has('fbx-press'));
    const a = deferred();
    const b = deferred();
    fb.track('own_scan', a.promise);
    fb.track('library', b.promise);
    await clock.advance(500);
    assert.equal(button.attrs.get('aria-busy'), 'true');
    assert.ok(!button.classes.has('fbx-press'));
    a.resolve(1);
    await flush();
    assert.ok(button.classes.has('fbx-busy'));
    b.reject('no');
    await flush();
    assert.deepEqual([...button.classes], ['fbx-bad']);
  });

  test('no button for old presses, removed elements and framework event calls', async () => {
    const cases = [
      { label: 'press 1.5 s ago', wait: 1500, connected: true, cmd: 'own_scan' },
      { label: 'removed from the page', wait: 0, connected: false, cmd: 'own_scan' },
      { label: 'event call', wait: 0, connected: true, cmd: 'plugin:event|listen' },
    ];
    for (const c of cases) {
      const { clock, fb, button } = feedback_setup();
      fb.press(button, false);
      await clock.advance(c.wait);
      button.isConnected = c.connected;
      const d = deferred();
      d.promise.catch(() => {});
      fb.track(c.cmd, d.promise);
      await clock.advance(400);
      d.reject('x');
      await flush();
      assert.deepEqual([...button.classes], [], c.label);
    }
  });
});

function fake_document() {
  function element(tag) {
    const e = {
      tag,
      id: '',
      className: '',
      textContent: '',
      children: [],
      parent: null,
      listeners: {},
      classList: {
        add: (c) => {
          if (!e.className.split(' ').includes(c)) e.className = `${e.className} ${c}`.trim();
        },
        remove: (c) => {
          e.className = e.className.split(' ').filter((x) => x !== c).join(' ');
        },
      },
      appendChild(child) {
        child.parent = e;
        e.children.push(child);
        return child;
      },
      remove() {
        if (e.parent) e.parent.children.splice(e.parent.children.indexOf(e), 1);
        e.parent = null;
      },
      addEventListener(type, fn) {
        e.listeners[type] = fn;
      },
    };
    return e;
  }
  const body = element('body');
  const find = (root, id) => root.children.map((c) => (c.id === id ? c : find(c, id))).find(Boolean) ?? null;
  return { body, createElement: element, getElementById: (id) => find(body, id) };
}

describe('toasts', () => {
  test('only after a recent press, never for texts still in progress', () => {
    const cases = [
      ['  Nothing was moved  ', 100, 'Nothing was moved'],
      ['Nothing was moved', 7999, 'Nothing was moved'],
      ['Nothing was moved', 8000, null],
      ['', 0, null],
      ['   ', 0, null],
      ['Scanning...', 0, null],
      ['Scanning\u2026', 0, null],
    ];
    for (const [text, since, want] of cases) assert.equal(toast_text(text, since), want, `${text} ${since}`);
  });

  test('red for failure words in any case, green otherwise', () => {
    for (const t of ['Not moved: Permission denied', "Couldn't save", 'FAILED', 'File not found', 'wrong code'])
      assert.ok(toast_is_bad(t), t);
    for (const t of ['Nothing was moved', 'Saved 3 songs']) assert.ok(!toast_is_bad(t), t);
  });

  test('one box, same text once, at most three, fading in on the next frame and out after 4 s', async () => {
    const clock = fake_clock();
    const doc = fake_document();
    const frames = [];
    const show = create_toaster({ doc, timers: clock.timers, next_frame: (fn) => frames.push(fn) });
    const texts = () => doc.getElementById('fbx-toasts').children.map((c) => c.textContent);

    show('<b>one</b>', false);
    const first = doc.getElementById('fbx-toasts').children[0];
    assert.equal(first.className, 'fbx-toast');
    frames.splice(0).forEach((f) => f());
    assert.equal(first.className, 'fbx-toast on');
    show('<b>one</b>', false);
    assert.deepEqual(texts(), ['<b>one</b>']);
    show('two', true);
    show('three', false);
    show('four', false);
    assert.deepEqual(texts(), ['two', 'three', 'four']);
    assert.equal(doc.body.children.length, 1);
    assert.match(doc.getElementById('fbx-toasts').children[0].className, /\bbad\b/);

    doc.getElementById('fbx-toasts').children[1].listeners.click();
    assert.deepEqual(texts(), ['two', 'four']);
    await clock.advance(4000);
    assert.deepEqual(texts(), ['two', 'four']);
    await clock.advance(250);
    assert.deepEqual(texts(), []);
  });
});

describe('media addresses', () => {
  const base = 'http://127.0.0.1:40123/0123456789abcdef0123456789abcdef';
  globalThis.__velMediaBase = base;

  test('local songs go through the media server and come back to their path', () => {
    const path = '/home/me/Music/Ünïcode & co/a+b #1 100%.flac';
    const url = song_url(path);
    assert.equal(url, `${base}/asset/${encodeURIComponent(path)}`);
    assert.ok(!url.slice(base.length + 7).includes('/'));
    assert.equal(path_of_url(url), path);
    // Made in an earlier run: another port and token.
    const earlier = `http://127.0.0.1:5555/ffffffffffffffffffffffffffffffff/asset/${encodeURIComponent(path)}`;
    assert.equal(path_of_url(earlier), path);
  });

  test('server mode follows net_state and switches songs to the /s route', async () => {
    const path = 'C:\\Music\\a+b.mp3';
    const cases = [
      { answer: { mode: 'server', parent: { name: 'den' } }, mode: true },
      { answer: { mode: 'server', parent: null }, mode: false },
      { answer: { mode: 'standalone', parent: { name: 'den' } }, mode: false },
      { fail: 'netlib not started', mode: false },
    ];
    for (const c of cases) {
      const asked = [];
      const send = (cmd) => {
        asked.push(cmd);
        return c.fail ? Promise.reject(c.fail) : Promise.resolve(c.answer);
      };
      assert.equal(await refresh_server_mode(send), c.mode);
      assert.equal(is_server_mode(), c.mode);
      assert.deepEqual(asked, ['net_state']);
    }
    await refresh_server_mode(() => Promise.resolve({ mode: 'server', parent: {} }));
    const url = song_url(path);
    assert.equal(url, `${base}/s?p=C%3A%5CMusic%5Ca%2Bb.mp3`);
    assert.equal(path_of_url(url), path);
    assert.equal(cover_url(path), `${base}/c?p=C%3A%5CMusic%5Ca%2Bb.mp3`);
    assert.equal(path_of_url(cover_url(path)), path);
    await refresh_server_mode(() => Promise.reject('down'));
  });

  test('addresses of other forms and runs, and ones that name nothing', () => {
    const cases = [
      ['srv://localhost/s?p=C%3A%5CMusic%5Ca%2Bb.mp3', 'C:\\Music\\a+b.mp3'],
      ['http://srv.localhost/s?p=My+Song.mp3', 'My Song.mp3'],
      ['http://127.0.0.1:7/abc/s?x=1&p=%2Fm%2Fx.ogg', '/m/x.ogg'],
      ['asset://localhost/%2Fhome%2Fx.mp3', '/home/x.mp3'],
      ['http://asset.localhost/C%3A%5Cx.mp3', 'C:\\x.mp3'],
      ['http://asset.localhost/', null],
      ['http://127.0.0.1:7/abc/asset/%E0%A4%A', null],
      ['http://127.0.0.1:7/abc/other/x', null],
      ['http://127.0.0.1:7/asset/%2Fx.mp3', null],
      ['http://srv.localhost/s', null],
      ['https://example.com/a.mp3', null],
      ['not an address', null],
      ['', null],
    ];
    for (const [url, want] of cases) assert.equal(path_of_url(url), want, url);
  });

  test('file names and extensions', () => {
    const names = [
      ['/m/a/song.flac', 'song.flac'],
      ['C:\\m\\song.mp3', 'song.mp3'],
      ['mixed\\dir/x.ogg', 'x.ogg'],
      ['/m/dir/', '/m/dir/'],
      ['plain', 'plain'],
    ];
    for (const [p, want] of names) assert.equal(file_name(p), want, p);
    const stripped = [
      ['song.flac', 'song'],
      ['SONG.MP3', 'SONG'],
      ['archive.tar.gz', 'archive.tar'],
      ['name.x', 'name.x'],
      ['name.', 'name.'],
      ['name.toolong', 'name.toolong'],
      ['track.m4a', 'track'],
      ['no extension', 'no extension'],
    ];
    for (const [n, want] of stripped) assert.equal(strip_extension(n), want, n);
  });
});
