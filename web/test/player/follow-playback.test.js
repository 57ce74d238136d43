import assert from 'node:assert/strict';
import { describe, it } from 'node:test';

import { follow_playback } from '../../src/player/follow-playback.js';

function rig(status) {
  let state = { media: { status } };
  const listeners = [];
  const store = {
    getState: () => state,
    subscribe: (fn) => {
      listeners.push(fn);
      return () => listeners.splice(listeners.indexOf(fn), 1);
    },
  };
  const change = (next = status) => {
    state = { media: { status: next } };
    for (const fn of [...listeners]) fn();
  };
  const pending = new Map();
  let next_id = 1;
  const timers = {
    setInterval: (fn, ms) => { pending.set(next_id, { fn, ms, every: true }); return next_id++; },
    setTimeout: (fn, ms) => { pending.set(next_id, { fn, ms, every: false }); return next_id++; },
    clearInterval: (id) => pending.delete(id),
    clearTimeout: (id) => pending.delete(id),
  };
  const fire = () => {
    for (const [id, t] of [...pending]) {
      if (!t.every) pending.delete(id);
      t.fn();
    }
  };
  let runs = 0;
  const stop = follow_playback(store, 200, () => runs++, timers);
  return { change, pending, fire, runs: () => runs, stop };
}

describe('following playback', () => {
  it('ticks while a song plays, and once after a burst of changes while paused or stopped', () => {
    const r = rig('PLAYING');
    assert.deepEqual([...r.pending.values()].map((t) => [t.ms, t.every]), [[200, true]]);
    r.fire();
    r.fire();
    assert.equal(r.runs(), 2);

    r.change('PAUSED');
    for (let i = 0; i < 30; i++) r.change('PAUSED');
    assert.deepEqual([...r.pending.values()].map((t) => t.every), [false], 'one follow-up for the whole burst');
    r.fire();
    assert.equal(r.runs(), 3);
    assert.equal(r.pending.size, 0, 'nothing left to wake the page');

    r.change('PLAYING');
    assert.equal(r.pending.size, 1);
    r.stop();
    assert.equal(r.pending.size, 0);
  });

  it('a stopped player with nothing changing wakes nothing after its first look', () => {
    const r = rig('STOPPED');
    r.fire();
    assert.equal(r.runs(), 1, 'what shows at the start is followed once');
    assert.equal(r.pending.size, 0);
  });
});
