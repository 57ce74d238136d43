import assert from 'node:assert/strict';
import { describe, it } from 'node:test';

import { idea_message, idea_os, send_idea } from '../../src/dialogs/idea.js';

const KEPT = ' Your text is kept - try again later.';

describe('the idea form', () => {
  it('names the system from the browser identification, without case', () => {
    for (const [ua, os] of [
      ['Mozilla/5.0 (Linux; Android 14) Mac', 'Android'],
      ['Mozilla/5.0 (Macintosh; Intel Mac OS X)', 'Mac'],
      ['Mozilla/5.0 (WINDOWS NT 10.0)', 'Windows'],
      ['Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15', 'other'],
    ]) assert.equal(idea_os(ua), os, ua);
  });

  it('sends a trimmed text of three characters or more, with an empty from when none was typed', () => {
    const base = { app: 'VELMO', ver: '0.1.20', os: 'other', from: '' };
    assert.equal(idea_message({ ...base, text: '  a' }), null);
    assert.equal(idea_message({ ...base, text: '  ab ' }), null);
    const message = idea_message({ ...base, text: '  abc  ', from: '  me ' });
    assert.deepEqual(Object.keys(message), ['app', 'ver', 'os', 'text', 'from']);
    assert.deepEqual(message, { app: 'VELMO', ver: '0.1.20', os: 'other', text: 'abc', from: 'me' });
    assert.equal(idea_message({ ...base, text: 'abc', from: undefined, ver: undefined }).from, '');
  });

  const manual_timers = () => {
    const pending = new Map();
    let next = 1;
    return {
      pending,
      setTimeout: (f, ms) => { pending.set(next, { f, ms }); return next++; },
      clearTimeout: (id) => pending.delete(id),
      fire: () => { for (const [id, t] of pending) { pending.delete(id); t.f(); } },
    };
  };
  const answer = (status, body) => async () => ({
    ok: status >= 200 && status < 300,
    status,
    json: async () => JSON.parse(body),
  });

  it('posts the message as plain text and reads the reply', async () => {
    const timers = manual_timers();
    const seen = [];
    const fetch_fn = async (url, init) => {
      seen.push({ url, init });
      return answer(200, '{"ok":true}')();
    };
    const message = { app: 'VELMO', ver: '0.1.20', os: 'other', text: 'abc', from: '' };
    assert.equal(await send_idea(message, { endpoint: 'http://127.0.0.1:9/api/idea.php', fetch_fn, timers }), null);
    assert.equal(seen[0].init.method, 'POST');
    assert.deepEqual(seen[0].init.headers, { 'Content-Type': 'text/plain' });
    assert.equal(seen[0].init.body, JSON.stringify(message));
    assert.equal(timers.pending.size, 0, 'the abort timer is cleared');
  });

  it('fails with the reply, the status, or as unreachable, and tries nothing without an address', async () => {
    const endpoint = 'http://127.0.0.1:9/api/idea.php';
    const cases = [
      [answer(500, ''), `the website said no (500)${KEPT}`],
      [answer(200, '{"ok":false}'), `the website said no (200)${KEPT}`],
      [answer(400, '{"ok":false,"error":"Too long"}'), `Too long${KEPT}`],
      [answer(200, 'not json'), `the website said no (200)${KEPT}`],
      [async () => { throw new TypeError('Failed to fetch'); }, `Couldn't reach the website - no internet?${KEPT}`],
    ];
    for (const [fetch_fn, want] of cases) {
      const timers = manual_timers();
      assert.equal(await send_idea({}, { endpoint, fetch_fn, timers }), want);
      assert.equal(timers.pending.size, 0);
    }
    let asked = false;
    const nowhere = await send_idea({}, { endpoint: '', fetch_fn: async () => { asked = true; }, timers: manual_timers() });
    assert.equal(nowhere, "This build of VELMO has no web address to send ideas to (it was made without the maker's address).");
    assert.equal(asked, false);
  });

  it('gives up after 15 s', async () => {
    const timers = manual_timers();
    const fetch_fn = (_url, { signal }) => new Promise((_resolve, reject) => {
      signal.addEventListener('abort', () => reject(new DOMException('aborted', 'AbortError')));
    });
    const sending = send_idea({}, { endpoint: 'http://127.0.0.1:9/', fetch_fn, timers });
    assert.deepEqual([...timers.pending.values()].map((t) => t.ms), [15000]);
    timers.fire();
    assert.equal(await sending, `Couldn't reach the website - no internet?${KEPT}`);
  });
});
