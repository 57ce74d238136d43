import assert from 'node:assert/strict';
import { describe, it } from 'node:test';

import { budget_start, is_software_renderer, make_frame_budget } from '../../src/visuals/frame-budget.js';
import { preset_change } from '../../src/visuals/setup-steps.js';
import { budgeted_butterchurn } from '../../src/visuals/visuals-budget.js';

const TICK = 1000 / 60;

// Runs a loop on 60 Hz animation frames for `ms` of fake time; a drawn frame
// costs `cost(scale)` ms and the next animation frame comes at the first
// tick after it ends. Answers the drawn frames' starts, costs and scales.
function run(budget, cost, ms, clock = { t: 0 }) {
  const frames = [];
  const end = clock.t + ms;
  while (clock.t < end) {
    if (budget.due(clock.t)) {
      const took = cost(budget.scale);
      frames.push({ start: clock.t, took, scale: budget.scale });
      budget.drew(clock.t, clock.t + took);
      clock.t += Math.max(TICK, Math.ceil(took / TICK) * TICK);
    } else {
      clock.t += TICK;
    }
  }
  return frames;
}

// A frame whose cost follows the drawn area: `full` ms at full size.
const by_area = (full) => (scale) => full * scale * scale;

describe('frame budget', () => {
  it('lowers the drawing size until 300 ms frames fit the budget, and rests after each frame as long as it took', () => {
    const budget = make_frame_budget({ budget_ms: 40 });
    const frames = run(budget, by_area(300), 10000);
    assert.ok(budget.scale < 1, 'the size went down');
    assert.ok(by_area(300)(budget.scale) <= 40, `a frame at the chosen size ${budget.scale} fits the budget`);
    const slow = frames.filter((f) => f.took > 40);
    assert.ok(slow.length <= 6, `only the first frames are slow (${slow.length})`);
    for (let i = 1; i < frames.length; i++) {
      const gap = frames[i].start - (frames[i - 1].start + frames[i - 1].took);
      assert.ok(gap >= frames[i - 1].took - 4, `frame ${i} waited ${gap} ms after a ${frames[i - 1].took} ms frame`);
    }
  });

  it('grows the size back in steps once the frames are cheap, up to the full size', () => {
    const clock = { t: 0 };
    const budget = make_frame_budget({ budget_ms: 40 });
    run(budget, by_area(300), 5000, clock);
    const low = budget.scale;
    run(budget, by_area(10), 30000, clock);
    assert.ok(low < 1);
    assert.equal(budget.scale, 1);
  });

  it('does not shrink for a frame now and then a little over the budget', () => {
    const budget = make_frame_budget({ budget_ms: 40 });
    let n = 0;
    run(budget, () => (++n % 10 === 0 ? 60 : 10), 5000);
    assert.equal(budget.scale, 1);
  });

  it('tells once that the frames stay long at the smallest size, and again only after more long frames', () => {
    const budget = make_frame_budget({ budget_ms: 40, min_scale: 0.25 });
    const clock = { t: 0 };
    const heavy_at = [];
    for (let i = 0; i < 40; i++) {
      run(budget, () => 200, 500, clock);
      if (budget.take_heavy()) heavy_at.push(i);
    }
    assert.equal(budget.scale, 0.25);
    assert.ok(heavy_at.length >= 1 && heavy_at.length < 10, `heavy told ${heavy_at.length} times`);
    assert.equal(budget.take_heavy(), false, 'taking it clears it');
  });

  it('caps the frame rate: at 30 frames a second cheap frames are drawn on every other 60 Hz frame', () => {
    const budget = make_frame_budget({ max_fps: 30 });
    const frames = run(budget, () => 2, 1000);
    assert.ok(frames.length >= 29 && frames.length <= 31, `${frames.length} frames`);
  });

  it('leaves the first frames of a new scene out of the judgement', () => {
    const budget = make_frame_budget({ budget_ms: 40 });
    budget.restart();
    budget.drew(0, 500);
    budget.drew(1000, 1500);
    assert.equal(budget.scale, 1, 'two costly first frames change nothing');
    budget.drew(2000, 2500);
    assert.ok(budget.scale < 1, 'the third does');
  });

  it('tells software GL renderers apart and starts them smaller and slower', () => {
    const names = [
      ['llvmpipe (LLVM 15.0.6, 256 bits)', true],
      ['ANGLE (Google, Vulkan 1.3.0 (SwiftShader Device (Subzero) (0x0000C0DE)), SwiftShader driver)', true],
      ['Mesa Intel(R) UHD Graphics 620 (KBL GT2)', false],
      ['AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6, DRM 3.49)', false],
      ['', false],
      [undefined, false],
    ];
    for (const [name, software] of names) assert.equal(is_software_renderer(name), software, String(name));
    assert.ok(budget_start(true).scale < budget_start(false).scale);
    assert.ok(budget_start(true).max_fps < budget_start(false).max_fps);
  });
});

// A butterchurn stand-in whose frames cost by area on a fake clock.
function fake_butterchurn(clock, full_cost, setup_ms) {
  const made = [];
  return {
    made,
    createVisualizer(_audio, canvas, opts) {
      clock.t += setup_ms;
      const vis = {
        opts,
        size: [opts.width, opts.height],
        loaded: [],
        sizes: [],
        audio: null,
        connectAudio(node) { this.audio = node; },
        setRendererSize(w, h) {
          // As the library does: a new target texture at each new size.
          if (this.renderer && (this.size[0] !== w || this.size[1] !== h)) this.renderer.targetTexture = `texture ${this.sizes.length + 1}`;
          this.size = [w, h];
          this.sizes.push([w, h]);
        },
        loadPreset(p) {
          this.loaded.push(p);
          clock.t += p.compile_ms ?? 0;
        },
        render() {
          const [w, h] = this.size;
          clock.t += full_cost(this.loaded.at(-1)) * (w * h) / (canvas.width * canvas.height);
        },
      };
      made.push(vis);
      return vis;
    },
  };
}

function fake_canvas(width, height) {
  const transforms = [];
  return { width, height, transforms, getContext: () => ({ setTransform: (...m) => transforms.push(m) }) };
}

describe('budgeted visualizer', () => {
  const heavy_preset = { name: 'heavy' };
  const light_preset = { name: 'light' };

  function setup({
    renderer = 'llvmpipe (LLVM 15.0.6, 256 bits)', setup_ms = 100, on_heavy = () => true, held = new Set(),
    picked = () => false,
  } = {}) {
    const clock = { t: 0 };
    const cost = (preset) => preset?.cost ?? (preset === heavy_preset ? 1200 : 300);
    const fake = fake_butterchurn(clock, cost, setup_ms);
    const told = [];
    const notes = [];
    const slow = new Set();
    const wrapped = budgeted_butterchurn(fake, {
      renderer: () => renderer,
      now: () => clock.t,
      held_here: (p) => held.has(p.name),
      remember_held: (p) => held.add(p.name),
      remember_slow: (p) => slow.add(p.name),
      picked,
      on_heavy: (p, why) => {
        told.push([p, why]);
        return on_heavy(p);
      },
      on_note: (text) => notes.push(text),
    });
    const canvas = fake_canvas(800, 600);
    const vis = wrapped.createVisualizer({}, canvas, { width: 800, height: 600 });
    // The player's loop: a render on every animation frame.
    const frames = (ms) => {
      const end = clock.t + ms;
      while (clock.t < end) {
        vis.render();
        clock.t += TICK;
      }
    };
    return { clock, fake, vis, canvas, told, notes, frames, held, slow, inner: fake.made[0] };
  }

  it('starts at half size on software GL, stretches the picture over the canvas and lowers the size for slow frames', () => {
    const { vis, canvas, inner, frames } = setup();
    assert.deepEqual(inner.size, [400, 300]);
    vis.loadPreset(light_preset, 0);
    frames(10000);
    const [w, h] = inner.size;
    assert.ok(w < 400 && h < 300, `lowered to ${w}x${h}`);
    assert.ok((300 * w * h) / (800 * 600) <= 40, 'a frame at that size fits the budget');
    const [sx, , , sy] = canvas.transforms.at(-1);
    assert.ok(Math.abs(sx * w - 800) < 1e-9 && Math.abs(sy * h - 600) < 1e-9, 'the picture fills the canvas');
  });

  it('starts at full size on a quick hardware renderer, at half size after a slow setup whatever the name', () => {
    const cases = [
      ['Mesa Intel(R) UHD Graphics 620', 100, [800, 600]],
      ['Apple GPU', 100, [800, 600]],
      ['Apple GPU', 900, [400, 300]],
      ['Apple GPU', 1500, [400, 300]],
      ['', 2500, [400, 300]],
    ];
    for (const [renderer, setup_ms, size] of cases) {
      assert.deepEqual(setup({ renderer, setup_ms }).inner.size, size, `${renderer} set up in ${setup_ms} ms`);
    }
  });

  it('draws about as many pixels when its canvas grows to the full screen, and its old size when it shrinks back', () => {
    const { vis, inner } = setup();
    assert.deepEqual(inner.size, [400, 300]);
    vis.setRendererSize(1600, 1200);
    assert.deepEqual(inner.size, [400, 300]);
    vis.setRendererSize(800, 600);
    assert.deepEqual(inner.size, [400, 300]);
  });

  it('deletes the texture the visualizer leaves at each change of size', () => {
    const { vis, inner } = setup({ renderer: 'Mesa Intel(R) UHD Graphics 620' });
    const deleted = [];
    inner.renderer = { targetTexture: 'texture 0', gl: { deleteTexture: (t) => deleted.push(t) } };
    vis.setRendererSize(1000, 700);
    vis.setRendererSize(1000, 700);
    vis.setRendererSize(800, 600);
    assert.equal(inner.renderer.targetTexture, 'texture 3');
    assert.deepEqual(deleted, ['texture 0', 'texture 1'], 'each texture left once, and never the one in use');
  });

  it('keeps the size asked for by the player and passes other calls on', () => {
    const { vis, inner } = setup({ renderer: 'Mesa Intel(R) UHD Graphics 620' });
    vis.setRendererSize(1000, 500);
    assert.deepEqual(inner.size, [1000, 500]);
    vis.connectAudio('node');
    assert.equal(inner.audio, 'node');
  });

  it('leaves a preset whose frames stay long at the smallest size once it has shown a while, and tells it slow', () => {
    const { vis, told, frames, slow } = setup();
    vis.loadPreset(heavy_preset, 0);
    frames(15000);
    assert.deepEqual(told, [], 'not left before the player would change it anyway');
    frames(15000);
    assert.deepEqual(told[0], [heavy_preset, 'slow']);
    assert.deepEqual([...slow], ['heavy'], 'the visuals do not take it by themselves again');
  });

  it('keeps a picked preset whose frames stay long, drawn at the smallest size, and says so once', () => {
    const { vis, inner, told, notes, frames } = setup({ picked: (p) => p === heavy_preset });
    vis.loadPreset(heavy_preset, 0);
    frames(60000);
    assert.deepEqual(told, []);
    assert.deepEqual(inner.size, [200, 150]);
    assert.deepEqual(notes.filter((n) => /picked/.test(n)), ['a picked preset draws slowly here; it stays, drawn at 25 % of its size']);
  });

  it('leaves after one frame a preset whose frame held the page for seconds, picked or not, and never takes it again on this machine', () => {
    for (const picked of [false, true]) {
      // 3 s a frame at the half size software GL starts at.
      const holding = { name: 'holds the page', cost: 12000 };
      const { vis, inner, told, frames, held } = setup({ picked: () => picked });
      vis.loadPreset(holding, 0);
      const drawn = () => inner.loaded.length;
      const before = drawn();
      frames(20000);
      assert.deepEqual(told, [[holding, 'held']], `picked: ${picked}`);
      assert.deepEqual([...held], ['holds the page']);
      assert.equal(drawn(), before, 'no load in between');
      // Asked for again by the player, the user or a restart: refused before it loads.
      vis.loadPreset(light_preset, 0);
      vis.loadPreset(holding, 2.7);
      assert.deepEqual(inner.loaded, [holding, light_preset]);
      const restarted = setup({ held, renderer: 'Mesa Intel(R) UHD Graphics 620' });
      restarted.vis.loadPreset({ name: 'holds the page' }, 0);
      assert.deepEqual(restarted.inner.loaded, []);
      assert.deepEqual(restarted.told.map(([p, why]) => [p.name, why]), [['holds the page', 'held']]);
    }
  });

  it('draws no further frame of a preset it leaves for holding the page, until another switches in', () => {
    let drawn = 0;
    const holding = {
      name: 'holds the page',
      get cost() {
        drawn++;
        return 12000;
      },
    };
    const { clock, vis, frames } = setup();
    vis.loadPreset(holding, 0);
    frames(20000);
    assert.equal(drawn, 1);
    vis.loadPreset(light_preset, 0);
    const at = clock.t;
    frames(1000);
    assert.equal(drawn, 1);
    assert.ok(clock.t - at < 2000, 'the next preset draws');
  });

  it('tells slow a preset whose load held the page, and loads it again when asked', () => {
    const slow_load = { name: 'slow to compile', compile_ms: 800 };
    const { vis, inner, told, frames, slow } = setup();
    vis.loadPreset(slow_load, 0);
    frames(100);
    assert.deepEqual([...slow], ['slow to compile']);
    vis.loadPreset(light_preset, 2.7);
    vis.loadPreset(slow_load, 2.7);
    assert.deepEqual(inner.loaded, [slow_load, light_preset, slow_load]);
    assert.deepEqual(told, []);
  });

  it('names the preset whose load or frame held the page for over a second', () => {
    const { vis, notes, frames } = setup({ renderer: 'Mesa Intel(R) UHD Graphics 620' });
    vis.loadPreset({ name: 'slow to compile', compile_ms: 1500 }, 0);
    vis.loadPreset({ name: 'slow to draw', cost: 1400 }, 0);
    frames(100);
    assert.deepEqual(notes.slice(1).map((text) => text.replace(/\d+ ms/, 'N ms')),
      ['loading a preset held the page for N ms', 'a frame held the page for N ms']);
  });

  it('stops leaving slow presets once two in a row drew as slowly, and leaves again after one that kept up', () => {
    const { vis, told, frames } = setup();
    // Frames well over the budget at every size, none holding the page for a second.
    const slow = Array.from({ length: 4 }, (_, i) => ({ name: `slow ${i}`, cost: 3000 }));
    for (const p of slow.slice(0, 3)) {
      vis.loadPreset(p, 0);
      frames(24000);
    }
    assert.deepEqual(told.map(([p]) => p.name), ['slow 0', 'slow 1'], 'the third is kept');
    vis.loadPreset(light_preset, 0);
    frames(45000);
    vis.loadPreset(slow[3], 0);
    frames(24000);
    // Its first frame, at the size the quick preset grew back to, may hold the page as well.
    assert.deepEqual(told.slice(0, 3).map(([p]) => p.name), ['slow 0', 'slow 1', 'slow 3']);
  });
});

// A visualizer stand-in with a renderer of its own, as butterchurn's: its
// preset changes go through `preset_change` in two steps, and its frames are
// drawn by a driver that takes `driver_ms(preset, scale)` after the page's
// `page_ms` of calls; the fence behind a frame passes once the driver is done.
function driver_butterchurn(clock, { driver_ms, page_ms = () => 5 }) {
  const made = [];
  // A preset may ask for `compile_steps` more steps of `step_ms` each, the
  // last failing when it `fails`.
  const compile_steps = ({ compile_steps: n = 0, step_ms = 0, fails = false }) => Array.from({ length: n }, (_, i) => () => {
    clock.t += step_ms;
    if (fails && i === n - 1) throw new Error('the program does not link');
  });
  const SIGNALED = 'signaled';
  return {
    made,
    createVisualizer(_audio, canvas, opts) {
      let preset = null;
      let done_at = 0;
      const vis = {
        internalCanvas: { width: opts.width, height: opts.height },
        events: [],
        resize_while_drawing: 0,
        setRendererSize(w, h) {
          if (clock.t < done_at) vis.resize_while_drawing++;
          vis.internalCanvas = { width: w, height: h };
        },
        loadPreset: (p) => {
          if (p.equations_fail) return Promise.reject(new Error('the equations do not compile'));
          const steps = [
            () => vis.events.push(`step ${p.name} ${clock.t < done_at ? 'while drawing' : ''}`.trim()),
            ...compile_steps(p),
          ];
          preset_change(vis.renderer, steps, () => {
            preset = p;
            vis.events.push(`switch ${p.name}`);
          });
        },
        render() {
          throw new Error('the wrapper draws through the renderer');
        },
        renderer: {
          render() {
            const scale = vis.internalCanvas.width / canvas.width;
            clock.t += page_ms(preset, scale);
            done_at = clock.t + driver_ms(preset, scale);
          },
        },
        gl: {
          SYNC_GPU_COMMANDS_COMPLETE: 'complete',
          SYNC_STATUS: 'status',
          SIGNALED,
          flush() {},
          fenceSync: () => ({ at: done_at }),
          getSyncParameter: (fence) => (clock.t >= fence.at ? SIGNALED : 'unsignaled'),
          deleteSync() {},
          isContextLost: () => false,
        },
      };
      made.push(vis);
      return vis;
    },
  };
}

describe('frames drawn aside', () => {
  function setup(driver) {
    const clock = { t: 0 };
    const fake = driver_butterchurn(clock, driver);
    const tasks = [];
    const told = [];
    const notes = [];
    const shown = [];
    const wrapped = budgeted_butterchurn(fake, {
      renderer: () => 'llvmpipe (LLVM 15.0.6, 256 bits)',
      now: () => clock.t,
      later: (f, rest_ms = 0) => tasks.push({ f, at: clock.t + rest_ms }),
      on_heavy: (p, why) => {
        told.push([p.name, why]);
        return true;
      },
      on_note: (text) => notes.push(text),
    });
    const canvas = { width: 800, height: 600, getContext: () => ({ setTransform() {}, drawImage: () => shown.push(clock.t) }) };
    const audio = {};
    const vis = wrapped.createVisualizer(audio, canvas, { width: 800, height: 600 });
    // The visuals window shown anew on a canvas of its own, whose pictures
    // are counted in `pictures`.
    const show_anew = (pictures) => wrapped.createVisualizer(audio, {
      width: 640, height: 480, getContext: () => ({ setTransform() {}, drawImage: () => pictures.push(clock.t) }),
    }, { width: 640, height: 480 });
    // The page's thread: a render on every 60 Hz animation frame and each
    // task at its time, whichever comes first; `longest` is the longest
    // single call.
    let longest = 0;
    let tick = 0;
    const call = (f) => {
      const t = clock.t;
      f();
      longest = Math.max(longest, clock.t - t);
    };
    const run = (ms) => {
      const end = clock.t + ms;
      while (clock.t < end) {
        const task = tasks.reduce((first, k) => (first && first.at <= k.at ? first : k), null);
        if (task && task.at < tick + TICK) {
          tasks.splice(tasks.indexOf(task), 1);
          clock.t = Math.max(clock.t, task.at);
          call(task.f);
        } else {
          tick += TICK;
          clock.t = Math.max(clock.t, tick);
          call(() => vis.render());
        }
      }
    };
    return { vis, inner: fake.made[0], told, notes, shown, run, longest: () => longest, clock, show_anew };
  }

  it('starts a visuals window shown anew with the last picture, but not with a frame still being drawn', () => {
    const { vis, run, longest, show_anew } = setup({ driver_ms: (p) => (p?.name === 'deep' ? 3000 : 20) });
    vis.loadPreset({ name: 'quick' }, 0);
    run(500);
    const reopened = [];
    show_anew(reopened);
    assert.equal(reopened.length, 1, 'the last picture at once');

    vis.loadPreset({ name: 'deep' }, 0);
    run(1000);
    const again = [];
    show_anew(again);
    assert.equal(again.length, 0, 'nothing while the frame in flight is drawn');
    run(4000);
    assert.ok(again.length >= 1, 'that frame once drawn');
    assert.ok(longest() <= 5, `the longest call took ${longest()} ms`);
  });

  it('shows each frame once the driver has drawn it, the page going on meanwhile', () => {
    const { vis, shown, notes, run, longest, clock } = setup({ driver_ms: () => 20 });
    vis.loadPreset({ name: 'quick' }, 0);
    run(1000);
    // A 25 ms frame and as long a rest: about 20 frames a second.
    assert.ok(shown.length >= 17, `${shown.length} frames shown in a second`);
    assert.ok(longest() <= 5, 'no call waits for the driver');
    assert.deepEqual(notes.filter((n) => /held/.test(n)), []);
    assert.ok(clock.t >= 1000);
  });

  it('draws a preset whose frames take the driver seconds at the smallest size, then leaves it, holding the page in none', () => {
    const { vis, inner, told, notes, run, longest } = setup({ driver_ms: (p) => (p?.name === 'deep' ? 3000 : 20) });
    vis.loadPreset({ name: 'deep' }, 0);
    run(10000);
    assert.deepEqual(told, [['deep', 'slow']]);
    assert.equal(inner.internalCanvas.width, 200, 'its second frame was drawn at the smallest size');
    assert.ok(longest() <= 5, `the longest call took ${longest()} ms`);
    assert.deepEqual(notes.filter((n) => /held/.test(n)), []);
  });

  it('does not leave a heavy preset for another while the next one asked for is on its way in', async () => {
    const cases = [
      ['frames the driver takes seconds to draw', { driver_ms: (p) => (p?.name === 'heavy' ? 3000 : 20) }, 'slow'],
      ['a frame that holds the page', { driver_ms: () => 20, page_ms: (p) => (p?.name === 'heavy' ? 1500 : 5) }, 'held'],
    ];
    for (const [what, driver, why] of cases) {
      for (const fails of [false, true]) {
        const { vis, inner, told, run } = setup(driver);
        vis.loadPreset({ name: 'heavy' }, 0);
        run(500);
        vis.loadPreset({ name: 'asked for', compile_steps: 12, step_ms: 1000, fails }, 0);
        run(12000);
        assert.deepEqual(told, [], `${what}: not left while the next compiles`);
        run(30000);
        if (fails) assert.deepEqual(told, [['heavy', why]], `${what}: left once the change failed`);
        else {
          assert.ok(inner.events.includes('switch asked for'), `${what}: the preset asked for switches in`);
          assert.deepEqual(told, [], what);
        }
      }
      // A preset whose equations fail never comes: the heavy one is left as usual.
      const { vis, told, run } = setup(driver);
      vis.loadPreset({ name: 'heavy' }, 0);
      run(500);
      await assert.rejects(vis.loadPreset({ name: 'does not compile', equations_fail: true }, 0));
      run(30000);
      assert.deepEqual(told[0], ['heavy', why], `${what}: left after a load that failed to compile`);
    }
  });

  it('changes the preset and the size only between frames', () => {
    const { vis, inner, run } = setup({ driver_ms: () => 300 });
    vis.loadPreset({ name: 'first' }, 0);
    run(500);
    vis.loadPreset({ name: 'second' }, 0);
    vis.setRendererSize(1000, 700);
    run(2000);
    assert.deepEqual(inner.events, ['step first', 'switch first', 'step second', 'switch second']);
    assert.equal(inner.resize_while_drawing, 0);
    const { width, height } = inner.internalCanvas;
    assert.ok(Math.abs(width / height - 1000 / 700) < 0.01, `the new size is drawn: ${width}x${height}`);
  });
});
