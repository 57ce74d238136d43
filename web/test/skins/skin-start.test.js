import assert from 'node:assert/strict';
import { describe, it } from 'node:test';

import { load_start_skin, settle_start_skin } from '../../src/skins/skin-start.js';

function memory_storage() {
  const items = new Map();
  return { items, getItem: (k) => items.get(k) ?? null, setItem: (k, v) => items.set(k, v), removeItem: (k) => items.delete(k) };
}

describe('start on a stored skin', () => {
  it('clears its count only once the page has answered for a while after it showed; a page held by it keeps the count', async (t) => {
    t.mock.timers.enable({ apis: ['setInterval', 'setTimeout'] });
    let clock = 0;
    const now = () => clock;
    // The page's timer turns every 200 ms, or `late` ms after the last turn.
    const turn = (late = 200) => {
      clock += late;
      t.mock.timers.tick(late);
    };
    const storage = memory_storage();
    const start = () => load_start_skin('/skins/Hold.wsz', 'Hold', { create() {}, loaded: async () => {}, load_base: async () => {} }, {
      storage, watch: { tick_ms: 200, now, settled_ms: 3000, held_ms: 10000 },
    });
    const count = () => JSON.parse(storage.getItem('vel.skinMisses') ?? '{"misses":0}').misses;

    assert.equal(await start(), 'shown');
    assert.equal(count(), 1, 'counted before it shows, kept once it shows');
    for (let i = 0; i < 10; i++) turn();
    let settled = null;
    settle_start_skin().then((outcome) => { settled = outcome; });
    for (let i = 0; i < 14; i++) turn();
    await Promise.resolve();
    assert.deepEqual([settled, count()], [null, 1], 'cleared before the page answered for 3 s after the start-up');
    turn(1500);
    for (let i = 0; i < 14; i++) turn();
    await Promise.resolve();
    assert.deepEqual([settled, count()], [null, 1], 'a turn a second and a half late starts the wait again');
    turn();
    turn();
    await Promise.resolve();
    assert.deepEqual([settled, count()], ['settled', 0]);

    // Held for a minute once it showed, before the start-up ends: the start
    // counts, and a second one makes two.
    for (const misses of [1, 2]) {
      assert.equal(await start(), 'shown');
      turn(60000);
      for (let i = 0; i < 30; i++) turn();
      assert.equal(await settle_start_skin(), 'held');
      assert.equal(count(), misses);
    }
  });
});
