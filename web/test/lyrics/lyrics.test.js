import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { line_at, parse_lrc } from '../../src/lyrics/lyrics-lrc.js';
import { create_lyrics_state, scan_items, scan_status, site_address } from '../../src/lyrics/lyrics-state.js';
import { deferred } from '../fakes/deferred.js';

describe('parse_lrc', () => {
  const cases = [
    ['a line tagged twice sorts around the line between',
      '[00:50.00][00:10.00]twice\n[00:30.00]middle',
      [[10, 'twice'], [30, 'middle'], [50, 'twice']], true],
    ['info tags are dropped and an offset moves nothing',
      '[ar:Someone]\n[offset:+500]\n[00:01.00]one',
      [[1, 'one']], true],
    ['a chorus mark stays, a bracketed word with a colon goes',
      '[Chorus]\n[Chorus: x]\nsung',
      [[null, '[Chorus]'], [null, 'sung']], false],
    ['minutes and seconds without a fraction', '[01:05]x', [[65, 'x']], true],
    ['a fraction after a point', '[01:05.5]x', [[65.5, 'x']], true],
    ['a fraction after a colon', '[01:02:50]x', [[62.5, 'x']], true],
    ['CR LF line ends', '[00:01.00]a\r\n[00:02.00]b\r\n', [[1, 'a'], [2, 'b']], true],
    ['a closing line break leaves no gap after a line at 0 s', '[00:00.00]a\n[00:01.00]b\n\n', [[0, 'a'], [1, 'b']], true],
    ['leading blank lines go, inner ones stay', '\n\n  \nfirst\n\nsecond',
      [[null, 'first'], [null, ''], [null, 'second']], false],
    ['plain text is not synced', 'just\nwords', [[null, 'just'], [null, 'words']], false],
    ['an untimed line counts as time 0 when sorting', '[00:05.00]late\nearly', [[null, 'early'], [5, 'late']], true],
  ];
  for (const [name, text, lines, synced] of cases) {
    test(name, () => {
      const parsed = parse_lrc(text);
      assert.deepEqual(parsed.lines.map((l) => [l.t, l.s]), lines);
      assert.equal(parsed.synced, synced);
    });
  }

  test('a text of more lines than any song is cut, and says so', () => {
    const lines = (n) => Array.from({ length: n }, (_, i) => `line ${i}`).join('\n');
    const cases = [
      ['300,000 lines', lines(300000), 5000, true],
      ['exactly the limit and a closing line break', `${lines(5000)}\n\n`, 5000, false],
      ['one line timed 6000 times', `${'[00:01.00]'.repeat(6000)}x`, 5000, true],
      ['info tags are read but give no line', `[ar:A]\n[ti:T]\n${lines(4998)}`, 4998, false],
    ];
    for (const [name, text, count, cut] of cases) {
      const parsed = parse_lrc(text);
      assert.deepEqual([parsed.lines.length, parsed.cut], [count, cut], name);
    }
  });

  test('a line full of time tags gives bounded lines of the text after its last tag', () => {
    const two = (n) => String(n).padStart(2, '0');
    const tags = Array.from({ length: 100000 }, (_, i) => `[${two(Math.floor(i / 6000))}:${two(Math.floor(i / 100) % 60)}.${two(i % 100)}]`);
    const parsed = parse_lrc(`${tags.join('')} la la\n[00:02.00] next`);
    assert.equal(parsed.cut, true);
    assert.equal(parsed.lines.length, 5000);
    assert.ok(parsed.lines.every((l) => l.s === 'la la'), 'no line carries the tags beyond the cut');
    assert.ok(parsed.lines.reduce((n, l) => n + l.s.length, 0) < 5000 * 500);
  });

  test("a line's text is cut at 500 characters, never inside a pair", () => {
    const cases = [
      ['plain', `${'a'.repeat(2000)}`, 'a'.repeat(500)],
      ['timed', `[00:01.00]${'b'.repeat(600)}`, 'b'.repeat(500)],
      ['a pair across the cut', `${'c'.repeat(499)}\u{1F3B5}d`, 'c'.repeat(499)],
      ['within the bound', `${'d'.repeat(498)}\u{1F3B5}`, `${'d'.repeat(498)}\u{1F3B5}`],
    ];
    for (const [name, text, want] of cases) {
      const parsed = parse_lrc(text);
      assert.equal(parsed.lines[0].s, want, name);
      assert.equal(parsed.cut, false, name);
    }
  });

  test('a line turns current a quarter second before its time', () => {
    const { lines } = parse_lrc('[00:10.00]a\n[01:05.00]b');
    assert.equal(line_at(lines, 64.74), 0);
    assert.equal(line_at(lines, 64.75), 1);
    assert.equal(line_at(lines, 5), -1);
  });
});

const flush = () => new Promise((ok) => setImmediate(ok));

// The panel's logic with a recording host, fake commands and a fake clock.
function rig({ settings = {}, stored = {}, fetch = () => deferred().promise, scan_items: items, read = null } = {}) {
  const notices = [];
  const calls = [];
  const timers = [];
  const lyr = { on: true, viz: false, auto: false, site: '', ...settings };
  const rig = {
    now: null,
    notices,
    calls,
    timers,
    host: {
      now: () => rig.now,
      notice: (text, kind = 'ok') => notices.push([kind, text]),
      open_url: (url) => calls.push(['open_url', url]),
      get: () => lyr,
      set: (change) => Object.assign(lyr, change),
      ...(items ? { scan_items: items } : {}),
    },
  };
  const cmd = {
    get: async (path) => {
      calls.push(['get', path]);
      if (read) return read(path);
      return { text: stored[path] ?? '', synced: false, src: '', file: '' };
    },
    save: async (path, text) => {
      calls.push(['save', path, text]);
      if (path.startsWith('/ro/')) throw "Couldn't save next to the song (Permission denied)";
      return path.replace(/\.\w+$/, '.lrc');
    },
    fetch: (now) => {
      calls.push(['fetch', now.path, now.dur]);
      return fetch(now);
    },
    scan_start: async (list) => calls.push(['scan_start', list]),
    scan_stop: async () => calls.push(['scan_stop']),
    scan_state: async () => ({ running: true, total: 4, done: 1, had: 0, found: 1, missed: 0, failed: 0, current: 'a - b', msg: '' }),
    emit: async (event) => calls.push(['emit', event]),
  };
  const view = { redraw() {}, mark() {}, overlay() {}, scan_changed() {} };
  rig.lyr = create_lyrics_state({ host: rig.host, cmd, view, timers: { after: (fn, ms) => timers.push([ms, fn]) } });
  rig.play = async (path, title = 'Song') => {
    rig.now = { path, artist: 'Artist', title, album: '', dur: 200, pos: 0 };
    rig.lyr.tick();
    await flush();
  };
  rig.count = (name) => calls.filter((c) => c[0] === name).length;
  return rig;
}

describe('fetching', () => {
  test('GET pressed twice quickly runs one fetch', async () => {
    const answer = deferred();
    const r = rig({ fetch: () => answer.promise });
    await r.play('/m/a.mp3');
    r.lyr.fetch();
    r.lyr.fetch();
    answer.resolve({ text: '[00:01.00]hi', synced: true, src: 'lrclib', file: '/m/a.lrc' });
    await flush();
    assert.equal(r.count('fetch'), 1);
    assert.deepEqual(r.calls.find((c) => c[0] === 'fetch'), ['fetch', '/m/a.mp3', 200]);
    assert.deepEqual(r.lyr.state.lines, [{ t: 1, s: 'hi' }]);
    assert.deepEqual(r.notices, [['ok', 'Lyrics saved beside the song: Song']]);
  });

  test('with auto on, a song is fetched once, and not again when played again right after', async () => {
    const r = rig({ settings: { auto: true }, fetch: async () => { throw 'No lyrics found for Artist - Song'; } });
    await r.play('/m/a.mp3');
    r.now = null;
    r.lyr.tick();
    await r.play('/m/a.mp3');
    r.lyr.forget();
    await r.play('/m/a.mp3');
    await r.play('/m/b.mp3');
    assert.deepEqual(r.calls.filter((c) => c[0] === 'fetch').map((c) => c[1]), ['/m/a.mp3', '/m/b.mp3']);
    assert.equal(r.count('get'), 4, 'each load still reads the stored lyrics');
    assert.deepEqual(r.notices, [], 'automatic failures stay silent');
  });

  test('a song with stored lyrics is not fetched by itself', async () => {
    const r = rig({ settings: { auto: true }, stored: { '/m/a.mp3': 'words' } });
    await r.play('/m/a.mp3');
    assert.equal(r.count('fetch'), 0);
    assert.deepEqual(r.lyr.state.lines, [{ t: null, s: 'words' }]);
  });

  test('a failed GET shows the error as a warning; lyrics found but not saved say so', async () => {
    let answer = async () => { throw 'The lyrics site answered 500'; };
    const r = rig({ fetch: () => answer() });
    await r.play('/m/a.mp3');
    await r.lyr.fetch();
    answer = async () => ({ text: 'x', synced: false, src: 'lrclib', file: '' });
    await r.lyr.fetch();
    assert.deepEqual(r.notices, [
      ['warn', 'The lyrics site answered 500'],
      ['ok', "Lyrics found for Song (couldn't save them beside the song)"],
    ]);
  });

  test('a fetch answered after the song changed leaves the new song alone', async () => {
    const answer = deferred();
    const r = rig({ fetch: () => answer.promise, stored: { '/m/b.mp3': '[00:02.00]bee' } });
    await r.play('/m/a.mp3', 'A');
    const fetching = r.lyr.fetch();
    await r.play('/m/b.mp3', 'B');
    answer.resolve({ text: '[00:01.00]ay', synced: true, src: 'lrclib', file: '/m/a.lrc' });
    await fetching;
    assert.deepEqual(r.lyr.state.lines, [{ t: 2, s: 'bee' }]);
    assert.deepEqual(r.notices, [['ok', 'Lyrics saved beside the song: A']]);
  });

  test('GET pressed while the stored lyrics are still being read keeps what it found', async () => {
    const stored = deferred();
    const r = rig({ read: () => stored.promise, fetch: async () => ({ text: 'found', synced: false, src: 'lrclib', file: '/m/a.lrc' }) });
    await r.play('/m/a.mp3');
    await r.lyr.fetch();
    stored.resolve({ text: '', synced: false, src: '', file: '' });
    await flush();
    assert.deepEqual(r.lyr.state.lines, [{ t: null, s: 'found' }]);
  });

  test('without a song, GET does nothing and MUSIC asks for one', async () => {
    const r = rig();
    r.lyr.tick();
    await r.lyr.fetch();
    r.lyr.music();
    assert.equal(r.count('fetch'), 0);
    assert.deepEqual(r.notices, [['warn', 'Play a song first']]);
  });
});

describe('paste and the lyrics site', () => {
  test('a pasted text whose save fails still shows, with the error as a warning', async () => {
    const r = rig();
    await r.play('/ro/a.mp3');
    r.lyr.paste();
    await r.lyr.save_paste('[00:01.00]one\n[00:02.00]two');
    assert.equal(r.lyr.state.view, 'show');
    assert.deepEqual(r.lyr.state.lines.map((l) => l.s), ['one', 'two']);
    assert.deepEqual(r.notices, [['warn', "Couldn't save next to the song (Permission denied)"]]);
  });

  test('a blank paste saves nothing', async () => {
    const r = rig();
    await r.play('/m/a.mp3');
    r.lyr.paste();
    await r.lyr.save_paste(' \n ');
    assert.equal(r.count('save'), 0);
    assert.equal(r.lyr.state.view, 'show');
  });

  test('the site address encodes artist and title as query parts', () => {
    const now = { artist: 'AC/DC & Co', title: 'Who? #1' };
    assert.equal(site_address('https://lyr.example/find?a={artist}&t={title}&again={title}', now),
      'https://lyr.example/find?a=AC%2FDC%20%26%20Co&t=Who%3F%20%231&again=Who%3F%20%231');
    assert.match(site_address('', now), /^https:\/\/[^/]+\/search\?q=AC%2FDC%20%26%20Co\+Who%3F%20%231\+lyrics$/);
  });
});

describe('the whole-library scan', () => {
  test('status texts', () => {
    const base = { running: false, total: 0, done: 0, had: 0, found: 0, missed: 0, failed: 0, current: '', msg: '' };
    const fmt = (n) => String(n);
    const cases = [
      ['nothing read', null, null],
      ['idle without a message', base, null],
      ['running', { ...base, running: true, total: 3, done: 1, found: 1, current: 'A - B' },
        { pct: 33, lines: ['1 of 3 (33%) - A - B', '1 found and saved · 0 already had · 0 not on the site', ''] }],
      ['finished with failures', { ...base, total: 4, done: 4, found: 1, had: 1, failed: 2, msg: 'Done' },
        { pct: 100, lines: ["1 found and saved · 1 already had · 0 not on the site · 2 couldn't", 'Done'] }],
      ['running over nothing', { ...base, running: true },
        { pct: 0, lines: ['0 of 0 (0%) - ', '0 found and saved · 0 already had · 0 not on the site', ''] }],
    ];
    for (const [name, scan, want] of cases) assert.deepEqual(scan_status(scan, fmt), want, name);
  });

  test('the listing becomes scan items with empty texts and 0 for a missing duration', () => {
    assert.deepEqual(scan_items([
      { p: '/m/a.mp3', t: 'A', a: 'X', al: 'Y', d: 12.5, g: 'pop' },
      { p: '/m/b.mp3', d: null },
      { t: 'no path' },
    ]), [
      { p: '/m/a.mp3', a: 'X', t: 'A', al: 'Y', d: 12.5 },
      { p: '/m/b.mp3', a: '', t: '', al: '', d: 0 },
    ]);
    assert.deepEqual(scan_items(undefined), []);
  });

  test('an empty library warns; a full one starts the scan and shows its progress in the title', async () => {
    let items = [];
    const r = rig({ scan_items: () => items });
    await r.lyr.scan();
    assert.deepEqual(r.notices, [['warn', 'The library is empty or still loading']]);
    items = [{ p: '/m/a.mp3', a: '', t: '', al: '', d: 0 }];
    await r.lyr.scan();
    assert.deepEqual(r.calls.filter((c) => c[0] === 'scan_start'), [['scan_start', items]]);
    assert.match(r.notices[1][1], /^Lyrics scan started/);
    assert.equal(r.lyr.state.scan.running, true);
  });

  test('the pop-out asks the main page to scan and reads the state 1.5 s later', async () => {
    const r = rig();
    r.host.fill = true;
    const popped = create_lyrics_state({
      host: r.host,
      cmd: { emit: async (e) => r.calls.push(['emit', e]), scan_state: async () => ({ running: false, msg: 'x' }) },
      view: { redraw() {}, scan_changed() {} },
      timers: { after: (fn, ms) => r.timers.push([ms, fn]) },
    });
    await popped.scan();
    assert.deepEqual(r.calls, [['emit', 'lyr-scan']]);
    assert.equal(r.timers[0][0], 1500);
    await r.timers[0][1]();
    assert.equal(popped.state.scan.msg, 'x');
  });
});
