import assert from 'node:assert/strict';
import { describe, it } from 'node:test';

import { make_visuals_gate } from '../../src/visuals/visuals-gate.js';

// A player store holding only the visuals window's open flag.
function fake_store(open) {
  const listeners = new Set();
  let state = { windows: { genWindows: { milkdrop: { open } } } };
  return {
    getState: () => state,
    subscribe(fn) {
      listeners.add(fn);
      return () => listeners.delete(fn);
    },
    set_open(on) {
      state = { windows: { genWindows: { milkdrop: { open: on } } } };
      for (const fn of [...listeners]) fn();
    },
    listeners,
  };
}

function gate_with(own_presets = null) {
  const loads = [];
  const gate = make_visuals_gate({
    load_code: async () => {
      loads.push('code');
      return { butterchurn: 'visualizer', base_presets: () => [{ name: 'base' }] };
    },
    load_presets: async () => {
      loads.push('presets');
      return own_presets;
    },
    prepare: [() => loads.push('context'), () => loads.push('mipmap')],
    later: (f) => setImmediate(() => {
      loads.push('task');
      f();
    }),
  });
  return { gate, loads };
}

// Whether the promise has settled once everything already queued has run.
async function settled(promise) {
  let done = false;
  promise.then(() => { done = true; }, () => { done = true; });
  await new Promise((resolve) => setImmediate(resolve));
  return done;
}

describe('visuals gate', () => {
  it('loads nothing before the release, then the code once and the base presets when the page has none', async () => {
    const { gate, loads } = gate_with();
    const code = gate.code();
    const presets = gate.presets();
    assert.equal(await settled(code), false);
    assert.deepEqual(loads, []);

    gate.release(fake_store(true));
    assert.equal(await code, 'visualizer');
    assert.deepEqual(await presets, [{ name: 'base' }]);
    // Each piece of the drawing context in a task of its own, before the code.
    assert.deepEqual(loads.filter((l) => l !== 'presets'), ['task', 'context', 'task', 'mipmap', 'task', 'code']);
    assert.ok(loads.includes('presets'));
  });

  it("hands over the page's own presets", async () => {
    const { gate } = gate_with([{ name: 'own' }]);
    gate.release(fake_store(true));
    assert.deepEqual(await gate.presets(), [{ name: 'own' }]);
  });

  it('with the visuals window closed waits until the user opens it, then stops listening', async () => {
    const { gate, loads } = gate_with();
    const store = fake_store(false);
    const code = gate.code();
    gate.release(store);
    store.set_open(false);
    assert.equal(await settled(code), false);
    assert.deepEqual(loads, []);

    store.set_open(true);
    assert.equal(await code, 'visualizer');
    assert.equal(loads.filter((l) => l === 'context').length, 1);
    assert.equal(store.listeners.size, 0);
  });

  it('with Code Rain over the open window loads nothing until the presets are chosen', async () => {
    const { gate, loads } = gate_with();
    const store = fake_store(true);
    let mode = 'rain';
    let told = null;
    const code = gate.code();
    gate.release(store, { shows_presets: () => mode !== 'rain', follow: (f) => { told = f; } });
    store.set_open(true);
    told();
    assert.equal(await settled(code), false);
    assert.deepEqual(loads, []);

    mode = 'milkdrop';
    told();
    assert.equal(await code, 'visualizer');
    assert.equal(store.listeners.size, 0);
  });
});
