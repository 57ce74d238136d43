import assert from 'node:assert/strict';
import { afterEach, describe, it } from 'node:test';

import { decoded_pictures } from '../../src/skins/picture-ready.js';

// Decodes settle in turns the test drives, so the number decoding at once
// is seen as the page would see it.
function fake_images({ broken = new Set() } = {}) {
  const state = { decoding: 0, most: 0, waiting: [] };
  globalThis.Image = class {
    decode() {
      state.decoding++;
      state.most = Math.max(state.most, state.decoding);
      return new Promise((resolve, reject) => {
        state.waiting.push(() => {
          state.decoding--;
          if (broken.has(this.src)) reject(new Error('broken'));
          else resolve();
        });
      });
    }
  };
  return state;
}

async function settle_all(state, done) {
  let finished = false;
  done.then(() => { finished = true; });
  while (!finished) {
    await new Promise((r) => setImmediate(r));
    for (const settle of state.waiting.splice(0)) settle();
  }
}

describe('decoded pictures', () => {
  afterEach(() => { delete globalThis.Image; });

  it('decode a few at a time, each distinct address once, in order, broken ones included', async () => {
    const state = fake_images({ broken: new Set(['u7']) });
    const urls = Array.from({ length: 40 }, (_, i) => `u${i}`);
    const done = decoded_pictures([...urls, 'u3', '', null]);
    await settle_all(state, done);
    const pictures = await done;
    assert.deepEqual(pictures.map((p) => p.src), urls);
    assert.ok(state.most <= 16, `${state.most} decoding at once`);
    assert.ok(state.most > 1, 'pictures still decode side by side');
  });

  it('stop between batches once no longer wanted', async () => {
    const state = fake_images();
    const urls = Array.from({ length: 40 }, (_, i) => `u${i}`);
    let batches = 0;
    const done = decoded_pictures(urls, () => batches++ < 1);
    await settle_all(state, done);
    assert.deepEqual((await done).map((p) => p.src), urls.slice(0, 16));
  });
});
