import assert from 'node:assert/strict';
import { describe, it } from 'node:test';

import { load_presets_aside } from '../../src/visuals/presets-aside.js';

// A worker stand-in that sends `messages` (or fails with `error`) once the
// loader listens, and records whether it was ended.
function fake_worker({ messages = [], error = null } = {}) {
  const worker = { url: null, ended: false, terminate() { this.ended = true; } };
  const make_worker = (url) => {
    worker.url = url;
    queueMicrotask(() => {
      if (error) worker.onerror({ message: error });
      for (const data of messages) worker.onmessage({ data });
    });
    return worker;
  };
  return { worker, make_worker };
}

const preset = (name) => ({ name, butterchurnPresetObject: { warp: name } });
const quiet = () => {};

describe('presets read aside', () => {
  it('joins the batches in order and ends the worker', async () => {
    const { worker, make_worker } = fake_worker({
      messages: [{ presets: [preset('a'), preset('b')] }, { presets: [preset('c')] }, { done: true, found: true }],
    });
    const list = await load_presets_aside('/assets/presets-worker.js', { make_worker });
    assert.deepEqual(list.map((p) => p.name), ['a', 'b', 'c']);
    assert.equal(worker.url, '/assets/presets-worker.js');
    assert.ok(worker.ended);
  });

  it('answers null, for the base presets, when the worker finds too few, fails or cannot start', async () => {
    const cases = [
      ['too few presets', fake_worker({ messages: [{ done: true, found: false }] })],
      ['a pack that threw', fake_worker({ messages: [{ done: true, found: false, error: 'SyntaxError' }] })],
      ['a worker script that failed', fake_worker({ error: 'not found' })],
    ];
    for (const [why, { worker, make_worker }] of cases) {
      assert.equal(await load_presets_aside('/w.js', { make_worker, warn: quiet }), null, why);
      assert.ok(worker.ended, why);
    }
    const no_workers = () => {
      throw new ReferenceError('Worker is not defined');
    };
    assert.equal(await load_presets_aside('/w.js', { make_worker: no_workers, warn: quiet }), null);
  });
});
