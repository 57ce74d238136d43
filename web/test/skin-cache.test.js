import assert from 'node:assert/strict';
import { describe, it } from 'node:test';

import { is_keepable, make_skin_cache, skin_key } from '../src/skin-cache.js';

function memory_storage({ full = false } = {}) {
  const items = new Map();
  return {
    items,
    getItem: (k) => items.get(k) ?? null,
    setItem(k, v) {
      if (full) throw new Error('QuotaExceededError');
      items.set(k, v);
    },
    removeItem: (k) => items.delete(k),
  };
}

const skin_file = (text) => new Blob([text]);
const PARSED = { images: { MAIN_WINDOW_BACKGROUND: 'data:image/png;base64,AAAA' }, cursors: { CLOSE: null }, region: {} };

// A cache over the storage whose writes run when `flush` is called, and a
// parse that counts its calls.
function cache_over(storage, build = 'build-1') {
  const pending = [];
  const parse_skin = make_skin_cache({ storage: () => storage, build, later: (f) => pending.push(f) });
  const calls = { n: 0 };
  const parse = async () => {
    calls.n++;
    return structuredClone(PARSED);
  };
  return { parse_skin, parse, calls, flush: () => pending.splice(0).forEach((f) => f()) };
}

describe('kept skin parse', () => {
  it('parses a file once, then hands back the kept parse of the same bytes', async () => {
    const storage = memory_storage();
    const first = cache_over(storage);
    assert.deepEqual(await first.parse_skin(skin_file('wsz bytes'), first.parse), PARSED);
    first.flush();
    // A later start: its own cache object over the same storage, the file
    // handed as the library hands a fetched one (a promise of its blob).
    const later = cache_over(storage);
    assert.deepEqual(await later.parse_skin(Promise.resolve(skin_file('wsz bytes')), later.parse), PARSED);
    assert.equal(later.calls.n, 0);
  });

  it('parses again for other bytes, another build of the page, or a damaged entry', async () => {
    const storage = memory_storage();
    const first = cache_over(storage);
    await first.parse_skin(skin_file('wsz bytes'), first.parse);
    first.flush();
    for (const [file, build] of [['other bytes', 'build-1'], ['wsz bytes', 'build-2']]) {
      const c = cache_over(storage, build);
      await c.parse_skin(skin_file(file), c.parse);
      assert.equal(c.calls.n, 1, `${file} / ${build}`);
    }
    storage.items.set('vel.skin', '{not json');
    const damaged = cache_over(storage);
    assert.deepEqual(await damaged.parse_skin(skin_file('wsz bytes'), damaged.parse), PARSED);
    assert.equal(damaged.calls.n, 1);
  });

  it('keeps nothing when the storage refuses, and still answers the parse', async () => {
    const storage = memory_storage({ full: true });
    const c = cache_over(storage);
    assert.deepEqual(await c.parse_skin(skin_file('wsz bytes'), c.parse), PARSED);
    c.flush();
    assert.equal(storage.items.size, 0);
  });

  it('a file that cannot be read goes straight to the parse, whose failure stays its own', async () => {
    const c = cache_over(memory_storage());
    assert.deepEqual(await c.parse_skin(Promise.resolve(null), c.parse), PARSED);
    const failing = async () => { throw new Error('Failed to parse skin'); };
    await assert.rejects(c.parse_skin(skin_file('x'), failing), /Failed to parse skin/);
  });

  it('keeps a skin whose cursors are pictures, not one with animated cursors', () => {
    assert.ok(is_keepable({ cursors: { A: { type: 'cur', url: 'data:image/x-win-bitmap;base64,AA' }, B: null } }));
    assert.ok(!is_keepable({ cursors: { A: { type: 'ani', aniData: new Uint8Array(4) } } }));
    assert.ok(!is_keepable(null));
  });

  it('keys a file by build, length and FNV-1a hash of its bytes', () => {
    assert.equal(skin_key(new Uint8Array([]), 'b'), 'b|0|811c9dc5');
    assert.equal(skin_key(new TextEncoder().encode('a'), 'b'), 'b|1|e40c292c');
  });
});
