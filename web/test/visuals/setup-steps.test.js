import assert from 'node:assert/strict';
import { describe, it } from 'node:test';

import { preset_change, setup_step } from '../../src/visuals/setup-steps.js';
import { budgeted_butterchurn } from '../../src/visuals/visuals-budget.js';

// A visualizer stand-in that, like the patched butterchurn, hands each of its
// programs' compiles to `setup_step`; each costs `compile_ms` on the clock.
// With `changes_in_steps` its preset changes go through `preset_change` in
// two steps, and it keeps the presets switched in and those freed unused.
function stepping_butterchurn(clock, { programs, compile_ms, fail_at = -1, changes_in_steps = false }) {
  const made = [];
  return {
    made,
    createVisualizer(_audio, _canvas, opts) {
      const vis = { compiled: 0, frames: 0, loaded: [], sizes: [], size: [opts.width, opts.height] };
      vis.setRendererSize = (w, h) => {
        vis.sizes.push([w, h]);
        // butterchurn compiles its output program again on every resize.
        setup_step(() => { clock.t += compile_ms; });
      };
      vis.loadPreset = async (p) => { vis.loaded.push(p); return p.name; };
      vis.render = () => { vis.frames++; };
      for (let i = 0; i < programs; i++) {
        setup_step(() => {
          if (i === fail_at) throw new Error('link failed');
          clock.t += compile_ms;
          vis.compiled++;
        });
      }
      if (changes_in_steps) {
        Object.assign(vis, { renderer: {}, switched: [], freed: [] });
        vis.loadPreset = (p) => preset_change(vis.renderer, [
          () => { if (p.fails) throw new Error('link failed'); },
          () => {},
        ], () => vis.switched.push(p.name), () => vis.freed.push(p.name));
      }
      made.push(vis);
      return vis;
    },
  };
}

function setup(options) {
  const clock = { t: 0 };
  const tasks = [];
  const rests = [];
  const notes = [];
  const fake = stepping_butterchurn(clock, options);
  const wrapped = budgeted_butterchurn(fake, {
    renderer: () => 'Apple GPU',
    now: () => clock.t,
    later: (f, rest_ms = 0) => {
      tasks.push(f);
      rests.push(rest_ms);
    },
    on_note: (text) => notes.push(text),
  });
  const canvas = { width: 800, height: 600, getContext: () => ({ setTransform() {} }) };
  const vis = wrapped.createVisualizer({}, canvas, { width: 800, height: 600 });
  const run_task = () => tasks.shift()();
  return { vis, inner: fake.made[0], tasks, rests, notes, run_task };
}

describe('visualizer set-up in steps', () => {
  it('compiles one program per task and draws, loads and resizes only once all are compiled', async () => {
    const { vis, inner, tasks, rests, notes, run_task } = setup({ programs: 5, compile_ms: 20 });
    assert.equal(inner.compiled, 0, 'creating it compiles nothing');

    vis.render();
    vis.setRendererSize(640, 480);
    const superseded = vis.loadPreset({ name: 'first' }, 0);
    const latest = vis.loadPreset({ name: 'second' }, 0);
    assert.equal(await superseded, undefined);

    for (let n = 1; n <= 5; n++) {
      run_task();
      assert.equal(inner.compiled, n, 'one program per task');
      assert.equal(tasks.length, 1);
    }
    assert.deepEqual([inner.frames, inner.loaded, inner.sizes], [0, [], []], 'nothing used before the last task');
    run_task();
    assert.equal(tasks.length, 0);
    assert.deepEqual(inner.loaded.map((p) => p.name), ['second'], 'only the latest preset loads');
    assert.equal(await latest, 'second');
    assert.deepEqual(inner.sizes, [[640, 480]]);
    assert.deepEqual(rests, [0, 20, 20, 20, 20, 20], 'each step rests as long as it took');
    vis.render();
    assert.equal(inner.frames, 1);
    assert.match(notes[0], /set up in 100 ms \(created in 0 ms, then 5 steps, the longest 20 ms\)/);
  });

  it('judges the renderer slow from the compiles added up, though each one is short', () => {
    const { inner, tasks, run_task } = setup({ programs: 12, compile_ms: 50 });
    while (tasks.length) run_task();
    assert.deepEqual(inner.sizes, [[400, 300]], 'starts at half size');
  });

  it('leaves its frames undrawn and says so when a program fails', async () => {
    const { vis, inner, tasks, notes, run_task } = setup({ programs: 3, compile_ms: 10, fail_at: 1 });
    const load = vis.loadPreset({ name: 'p' }, 0);
    while (tasks.length) run_task();
    assert.equal(await load, undefined);
    vis.render();
    assert.deepEqual([inner.compiled, inner.frames, inner.loaded], [1, 0, []]);
    assert.match(notes.join('\n'), /could not set up: Error: link failed/);
  });

  it('frees what a preset change made once a newer change drops it, or once it fails', () => {
    const { vis, inner, tasks, run_task } = setup({ programs: 1, compile_ms: 10, changes_in_steps: true });
    while (tasks.length) run_task();
    vis.loadPreset({ name: 'dropped' }, 0);
    run_task();
    vis.loadPreset({ name: 'failing', fails: true }, 0);
    while (tasks.length) run_task();
    vis.loadPreset({ name: 'kept' }, 0);
    while (tasks.length) run_task();
    assert.deepEqual(inner.freed, ['dropped', 'failing']);
    assert.deepEqual(inner.switched, ['kept']);
  });
});
