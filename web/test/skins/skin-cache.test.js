import assert from 'node:assert/strict';
import { describe, it } from 'node:test';

import { bmp } from '../../../tools/skin-gen/bmp.mjs';
import { zip } from '../../../tools/skin-gen/zip.mjs';
import { SkinAbandoned } from '../../src/skins/skin-failures.js';
import { is_keepable, make_skin_cache, parse_skin, pictures_before_showing, skin_key } from '../../src/skins/skin-cache.js';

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

// A small zip, which passes the vetting every skin file from outside goes
// through. The page decodes its pictures; here each one decodes as a pixel.
const skin_file = (text) => new Blob([zip([['MAIN.BMP', bmp(1, 1, Buffer.alloc(3))], ['readme.txt', Buffer.from(text)]])]);
globalThis.createImageBitmap = async () => ({ width: 1, height: 1, close() {} });
globalThis.document = {
  createElement: () => ({ getContext: () => ({ drawImage() {}, getImageData: () => ({ data: new Uint8ClampedArray(4).fill(255) }) }) }),
};
const PARSED = { images: { MAIN_WINDOW_BACKGROUND: 'data:image/png;base64,AAAA' }, cursors: { CLOSE: null }, region: {} };

// A cache over the storage whose writes run when `flush` is called, and a
// parse that counts its calls.
// The page's address; its downloads answer `files` by address and are
// counted (not the questions of their size).
// `shipped` names the parse made with the pages of a skin address.
function cache_over(storage, build = 'build-1', files = {}, shipped = {}) {
  const pending = [];
  const calls = { n: 0, fetched: [], prepared: 0 };
  const fetch = async (url, options) => {
    if (options?.method !== 'HEAD') calls.fetched.push(url);
    const text = files[url];
    return {
      ok: text !== undefined, statusText: text === undefined ? 'Not Found' : 'OK',
      blob: async () => skin_file(text), json: async () => JSON.parse(text),
    };
  };
  const { fetch_skin, parse_skin } = make_skin_cache({
    storage: () => storage, build, later: (f) => pending.push(f), fetch, page: () => 'vel://localhost/index.html',
    prepare_parse: () => calls.prepared++, shipped: (url) => shipped[url] ?? null,
  });
  const parse = async () => {
    calls.n++;
    return structuredClone(PARSED);
  };
  return { fetch_skin, parse_skin, parse, calls, flush: () => pending.splice(0).forEach((f) => f()) };
}

// One start as the library runs it: the download, then the parse of its file.
async function start_with(cache, url) {
  const response = await cache.fetch_skin(url);
  if (!response.ok) throw new Error(response.statusText);
  return cache.parse_skin(response.blob(), cache.parse);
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

  it('a file that cannot be read or is no skin never reaches the parse, whose own failure stays its own', async () => {
    const c = cache_over(memory_storage());
    await assert.rejects(c.parse_skin(Promise.reject(new Error('gone')), c.parse), /gone/);
    await assert.rejects(c.parse_skin(new Blob(['not a zip']), c.parse), /not a complete zip/);
    assert.equal(c.calls.n, 0);
    const failing = async () => { throw new Error('Failed to parse skin'); };
    await assert.rejects(c.parse_skin(skin_file('x'), failing), /Failed to parse skin/);
  });

  it('keeps a skin whose cursors are pictures, not one with animated cursors', () => {
    assert.ok(is_keepable({ cursors: { A: { type: 'cur', url: 'data:image/x-win-bitmap;base64,AA' }, B: null } }));
    assert.ok(!is_keepable({ cursors: { A: { type: 'ani', aniData: new Uint8Array(4) } } }));
    assert.ok(!is_keepable(null));
  });

  it('the page\'s own skin files are found kept by their address, without a download', async () => {
    const storage = memory_storage();
    const own = '/assets/VELMO-AB12.wsz';
    const user = 'http://127.0.0.1:4000/token/asset/%2Fskins%2Fmine.wsz';
    const files = { 'vel://localhost/assets/VELMO-AB12.wsz': 'velmo bytes', [own]: 'velmo bytes', [user]: 'my bytes' };
    const first = cache_over(storage, 'build-1', files);
    assert.deepEqual(await start_with(first, own), PARSED);
    assert.equal(first.calls.prepared, 1);
    first.flush();
    const later = cache_over(storage, 'build-1', files);
    assert.deepEqual(await start_with(later, own), PARSED);
    assert.deepEqual([later.calls.n, later.calls.fetched, later.calls.prepared], [0, [], 0]);
    // Another build parses afresh; a skin from elsewhere is downloaded each
    // time and found kept by its bytes.
    const rebuilt = cache_over(storage, 'build-2', files);
    await start_with(rebuilt, own);
    assert.deepEqual([rebuilt.calls.n, rebuilt.calls.fetched.length], [1, 1]);
    const mine = cache_over(storage, 'build-1', files);
    await start_with(mine, user);
    mine.flush();
    const mine_again = cache_over(storage, 'build-1', files);
    await start_with(mine_again, user);
    // The parser is not loaded ahead for it: its kept parse is found only
    // once its bytes are read.
    assert.deepEqual([mine_again.calls.n, mine_again.calls.fetched, mine_again.calls.prepared], [0, [user], 0]);
    await assert.rejects(start_with(mine_again, '/assets/missing.wsz'), /Not Found/);
  });

  it('a first start takes the parse made with the pages and keeps it; one that cannot be read is parsed afresh', async () => {
    const own = '/assets/VELMO-AB12.wsz';
    const made = '/assets/VELMO-parse-CD34.json';
    const files = { [own]: 'velmo bytes', [made]: JSON.stringify(PARSED) };
    const storage = memory_storage();
    const first = cache_over(storage, 'build-1', files, { [own]: made });
    assert.deepEqual(await start_with(first, own), PARSED);
    assert.deepEqual([first.calls.n, first.calls.fetched, first.calls.prepared], [0, [made], 0]);
    first.flush();
    const later = cache_over(storage, 'build-1', files, { [own]: made });
    assert.deepEqual(await start_with(later, own), PARSED);
    assert.deepEqual([later.calls.n, later.calls.fetched], [0, []], 'the kept parse, not a download');
    const broken = cache_over(memory_storage(), 'build-1', files, { [own]: '/assets/VELMO-parse-gone.json' });
    assert.deepEqual(await start_with(broken, own), PARSED);
    assert.deepEqual([broken.calls.n, broken.calls.fetched], [1, ['/assets/VELMO-parse-gone.json', own]]);
  });

  it('answers a parse, fresh or kept, only once its pictures are ready to draw', async () => {
    const storage = memory_storage();
    const readied = [];
    let release;
    const gate = new Promise((ok) => { release = ok; });
    const { parse_skin } = make_skin_cache({
      storage: () => storage, later: (f) => f(), page: () => 'vel://localhost/index.html',
      ready: async (parsed) => { readied.push(parsed.images); await gate; },
    });
    let answered = false;
    const fresh = parse_skin(skin_file('wsz bytes'), async () => structuredClone(PARSED)).then((p) => { answered = true; return p; });
    while (!readied.length) await new Promise((ok) => setTimeout(ok, 0));
    assert.deepEqual([answered, readied], [false, [PARSED.images]]);
    release();
    assert.deepEqual(await fresh, PARSED);
    assert.deepEqual(await parse_skin(skin_file('wsz bytes'), async () => assert.fail('parsed again')), PARSED);
    assert.equal(readied.length, 2, 'the kept parse too');
  });

  it('shows the first skin once the pictures on screen are decoded, or after a while; decodes the rest after; a later one when decoded', {
    timeout: 20000,
  }, async (t) => {
    const decodes = [];
    globalThis.Image = class {
      decode() { return new Promise((ok) => decodes.push({ src: this.src, ok })); }
    };
    t.after(() => delete globalThis.Image);
    t.mock.timers.enable({ apis: ['setTimeout'] });
    const settle = () => new Promise((ok) => setImmediate(ok));
    const decoding = () => decodes.map((d) => d.src);

    await parse_skin(skin_file('first'), async () => ({ images: { shown: 'data:a', pressed: 'data:b' } }));
    assert.deepEqual(decoding(), [], 'decoded before the page knows what shows');
    let shown = false;
    const showing = pictures_before_showing(() => ['data:a', 'data:elsewhere']).then(() => { shown = true; });
    await settle();
    assert.deepEqual(decoding(), ['data:a']);
    assert.equal(shown, false, 'shown before its pictures on screen are decoded');
    // A picture that never decodes holds the player out of sight only a while.
    t.mock.timers.tick(5000);
    await showing;
    await settle();
    assert.deepEqual(decoding(), ['data:a', 'data:a', 'data:b'], 'the rest decode once shown');

    let answered = false;
    const second = parse_skin(skin_file('second'), async () => ({ images: { c: 'data:c' } })).then(() => { answered = true; });
    while (decodes.length < 4) await settle();
    assert.equal(answered, false, 'a later skin handed over before its pictures are decoded');
    decodes[3].ok();
    await second;
  });

  it('ends the loads under way as abandoned, a download that never answers too, and not the later ones', async () => {
    const { fetch_skin, parse_skin, abandon_skin_loads } = make_skin_cache({
      storage: () => memory_storage(), later: () => {}, page: () => 'vel://localhost/index.html',
      fetch: (url) => (url.endsWith('stuck.wsz') ? new Promise(() => {}) : Promise.resolve({ ok: true, blob: async () => skin_file('x') })),
    });
    const parse = async () => structuredClone(PARSED);
    const stuck = fetch_skin('http://127.0.0.1:1/t/asset/stuck.wsz');
    let release;
    const held = parse_skin(skin_file('held'), () => new Promise((resolve) => { release = resolve; }));
    abandon_skin_loads();
    await assert.rejects(stuck, SkinAbandoned);
    await assert.rejects(held, SkinAbandoned);
    while (!release) await new Promise((ok) => setTimeout(ok, 0));
    release(PARSED);
    const next = await fetch_skin('http://127.0.0.1:1/t/asset/next.wsz');
    assert.deepEqual(await parse_skin(next.blob(), parse), PARSED);
  });

  it('ends the download of a file larger than any skin as soon as its length is known, and reads none of it', async () => {
    const MB = 1024 * 1024;
    // A body that counts what is read of it and whether it was cancelled.
    const download = (length, sent) => {
      const seen = { read: 0, cancelled: false };
      let left = sent;
      const body = new ReadableStream({
        pull(controller) {
          const n = Math.min(left, MB);
          left -= n;
          seen.read += n;
          if (n) controller.enqueue(new Uint8Array(n));
          else controller.close();
        },
        cancel() { seen.cancelled = true; },
      }, { highWaterMark: 0 });
      const headers = new Headers(length === null ? {} : { 'content-length': String(length) });
      return { seen, response: { ok: true, statusText: 'OK', headers, body } };
    };
    for (const [what, length, sent] of [['a 1 GiB file', 1024 * MB, 1024 * MB], ['17 MB that do not say their length', null, 17 * MB]]) {
      const { seen, response } = download(length, sent);
      const asked = [];
      const fetch = async (url, options) => {
        asked.push(options?.method ?? 'GET');
        return response;
      };
      const { fetch_skin } = make_skin_cache({ storage: () => memory_storage(), page: () => 'vel://localhost/index.html', fetch });
      const answer = await fetch_skin('http://127.0.0.1:1/t/asset/big.wsz');
      assert.deepEqual(asked, length === null ? ['HEAD', 'GET'] : ['HEAD'], `${what}: asked its size, then downloaded`);
      if (length !== null) assert.deepEqual(seen, { read: 0, cancelled: true }, `${what}: ended before the library asks for it`);
      await assert.rejects(answer.blob(), /the file is larger than 16 MB/, what);
      assert.ok(seen.cancelled && seen.read <= 17 * MB, `${what}: ${seen.read} bytes read`);
    }
  });

  it('keys a file by build, length and FNV-1a hash of its bytes', () => {
    assert.equal(skin_key(new Uint8Array([]), 'b'), 'b|0|811c9dc5');
    assert.equal(skin_key(new TextEncoder().encode('a'), 'b'), 'b|1|e40c292c');
  });
});
