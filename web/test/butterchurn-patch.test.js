import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, describe, it } from 'node:test';
import { fileURLToPath } from 'node:url';

import { patch_butterchurn } from '../patches/butterchurn.mjs';
import { collect_setup_steps, run_preset_changes_with } from '../src/visuals/setup-steps.js';
import { make_drawing_context } from '../src/visuals/drawing-context.js';

const web = fileURLToPath(new URL('..', import.meta.url));
const bundle = readFileSync(join(web, 'node_modules/butterchurn/dist/butterchurn.js'), 'utf8');

// The visualizer runs here on an inert WebGL 2 context that counts its
// program links, keeps the programs deleted and records each draw (its
// program, whether blending was on, whether it was clipped to nothing, how
// its picture wraps), and inert audio nodes.
const count = { links: 0, programs: 0 };
const drawn = { draws: [], deleted: new Set() };
const constants = new Map();
const gl_state = { program: null, enabled: new Set(), scissor: null, wrap: null };
const gl_calls = {
  linkProgram: () => { count.links++; },
  createProgram: () => ({ program: ++count.programs }),
  deleteProgram: (program) => drawn.deleted.add(program),
  useProgram: (program) => { gl_state.program = program; },
  enable: (what) => gl_state.enabled.add(what),
  disable: (what) => gl_state.enabled.delete(what),
  scissor: (...box) => { gl_state.scissor = box; },
  samplerParameteri: (_, what, value) => {
    if (what === gl.TEXTURE_WRAP_S) gl_state.wrap = value;
  },
  drawElements: () => {
    const clipped = gl_state.enabled.has(gl.SCISSOR_TEST) && gl_state.scissor[2] * gl_state.scissor[3] === 0;
    drawn.draws.push({ program: gl_state.program, blending: gl_state.enabled.has(gl.BLEND), clipped, wrap: gl_state.wrap });
  },
  getShaderPrecisionFormat: () => ({ precision: 23 }),
  getExtension: () => null,
  getAttribLocation: () => 0,
};
const gl = new Proxy({}, {
  get(_, key) {
    if (Object.hasOwn(gl_calls, key)) return gl_calls[key];
    // Distinct numbers, so that the state a draw finds can be told.
    if (typeof key === 'string' && /^[A-Z0-9_]+$/.test(key)) {
      if (!constants.has(key)) constants.set(key, 0x1000 + constants.size);
      return constants.get(key);
    }
    return () => ({});
  },
});
const audio_node = () => ({ connect() {}, disconnect() {}, getByteTimeDomainData() {}, delayTime: {}, gain: {} });
const audio = Object.fromEntries(['createAnalyser', 'createChannelSplitter', 'createChannelMerger', 'createGain', 'createDelay']
  .map((name) => [name, audio_node]));
Object.assign(globalThis, {
  window: globalThis,
  self: globalThis,
  Image: class { set src(_) {} },
  document: { createElement: () => ({ getContext: (kind) => (kind === 'webgl2' ? gl : null) }) },
});
const canvas = { getContext: () => ({ drawImage() {} }) };
const options = { width: 400, height: 300, meshWidth: 32, meshHeight: 24, pixelRatio: 1 };

const folder = mkdtempSync(join(tmpdir(), 'butterchurn-patch-'));
after(() => rmSync(folder, { recursive: true, force: true }));

async function load(text, name) {
  const file = join(folder, name);
  writeFileSync(file, text);
  return (await import(file)).default;
}

const patched = await load(patch_butterchurn(bundle, join(web, 'src/visuals/setup-steps.js'), join(web, 'src/visuals/drawing-context.js')),
  'patched.mjs');
const plain = await load(bundle, 'plain.mjs');
const presets = Object.values(await import(join(web, 'node_modules/butterchurn-presets/dist/base.js')).then((m) => m.default.default ?? m.default));

describe('the patched visualizer', () => {
  it('links none of its programs as it is created, and all of them in its steps, one each at most', () => {
    count.links = 0;
    const { made, steps } = collect_setup_steps(() => patched.createVisualizer(audio, canvas, options));
    assert.equal(count.links, 0);
    const per_step = steps.map((step) => {
      const before = count.links;
      step();
      return count.links - before;
    });
    assert.ok(per_step.every((n) => n <= 1), `links per step: ${per_step}`);
    assert.deepEqual([per_step.filter((n) => n === 1).length, per_step.filter((n) => n === 0).length], [42, 8]);
    count.links = 0;
    plain.createVisualizer(audio, canvas, options);
    assert.equal(count.links, 42, 'as many as the plain visualizer links');
    assert.equal(typeof made.render, 'function');
  });

  it('draws on the WebGL context made ahead, once, and makes its own when there is none', () => {
    const made = [];
    make_drawing_context({ createElement: () => {
      const ahead = { getContext: (kind) => (kind === 'webgl2' ? gl : null) };
      made.push(ahead);
      return ahead;
    } });
    const first = patched.createVisualizer(audio, canvas, options);
    assert.equal(first.internalCanvas, made[0]);
    assert.deepEqual([first.internalCanvas.width, first.internalCanvas.height], [options.width, options.height]);
    const second = patched.createVisualizer(audio, canvas, options);
    assert.notEqual(second.internalCanvas, made[0]);
    assert.equal(made.length, 1);
  });

  it('resizes right after a preset change, where the plain one throws', async () => {
    const resize_after_change = async (butterchurn) => {
      const vis = butterchurn.createVisualizer(audio, canvas, options);
      await vis.loadPreset(presets[0], 0);
      vis.render();
      await vis.loadPreset(presets[1], 0);
      vis.setRendererSize(200, 150);
      vis.render();
    };
    await assert.rejects(resize_after_change(plain), TypeError);
    await resize_after_change(patched);
  });
});

describe('the patched visualizer\'s preset changes', () => {
  // A set-up visualizer whose preset changes are held for the test to run.
  const visualizer = () => {
    const { made, steps } = collect_setup_steps(() => patched.createVisualizer(audio, canvas, options));
    for (const step of steps) step();
    const changes = [];
    run_preset_changes_with(made.renderer, (change_steps, switch_in, discard) => changes.push({ steps: change_steps, switch_in, discard }));
    return { vis: made, changes };
  };
  const programs = (renderer) => [renderer.warpShader.shaderProgram, renderer.compShader.shaderProgram];

  it('compiles the new preset\'s programs one per step and draws each once out of sight while the old one draws, and switches it in after', async () => {
    const { vis, changes } = visualizer();
    vis.render();
    // The new preset wraps its picture the other way from the one drawing.
    const wrap = vis.renderer.mdVSFrame.wrap === 0 ? 1 : 0;
    await vis.loadPreset({ ...presets[0], baseVals: { ...presets[0].baseVals, wrap } }, 0);
    assert.equal(changes.length, 1);
    const drawing = programs(vis.renderer);
    const spare = [vis.renderer.prevWarpShader.shaderProgram, vis.renderer.prevCompShader.shaderProgram];
    const links = count.links;
    const drawn_before = new Set(drawn.draws.map((d) => d.program));
    const per_step = changes[0].steps.map((step) => {
      const before = { links: count.links, draws: drawn.draws.length };
      step();
      const first_draws = drawn.draws.slice(before.draws).filter((d) => !drawn_before.has(d.program));
      assert.equal(gl_state.enabled.has(gl.SCISSOR_TEST), false, 'clipping is off again after each step');
      vis.render();
      return {
        links: count.links - before.links,
        first_draws: first_draws.map((d) => [d.blending, d.clipped, d.wrap === (wrap ? gl.REPEAT : gl.CLAMP_TO_EDGE)]),
      };
    });
    // A link, then the new program's first draws, clipped to nothing, with
    // blending (as while the presets blend) and without (as after), with the
    // new preset's wrapping.
    const first_draws = [[true, true, true], [false, true, true]];
    assert.deepEqual(per_step, [
      { links: 1, first_draws: [] }, { links: 0, first_draws },
      { links: 1, first_draws: [] }, { links: 0, first_draws },
    ]);
    assert.deepEqual(programs(vis.renderer), drawing, 'the old programs draw until the switch');
    changes[0].switch_in();
    const now_drawing = programs(vis.renderer);
    assert.ok(now_drawing.every((p, i) => p !== drawing[i]), 'the new programs draw after it');
    assert.equal(count.links, links + 2);
    const draws = drawn.draws.length;
    vis.render();
    const frame = drawn.draws.slice(draws);
    assert.ok(now_drawing.every((p) => frame.some((d) => d.program === p && !d.clipped)), 'and draw the next frame');
    assert.ok(spare.every((p) => drawn.deleted.has(p)), 'the programs they replace are deleted');
    assert.ok([...drawing, ...now_drawing].every((p) => !drawn.deleted.has(p)), 'the outgoing preset\'s stay, to blend from');
  });

  it('deletes the programs of a change that does not switch in', async () => {
    const { vis, changes } = visualizer();
    vis.render();
    await vis.loadPreset(presets[0], 0);
    const [warp_link] = changes[0].steps;
    warp_link();
    const linked = count.programs;
    changes[0].discard();
    assert.deepEqual([...drawn.deleted].filter((p) => p.program === linked), [{ program: linked }]);
    assert.ok(programs(vis.renderer).every((p) => !drawn.deleted.has(p)), 'the drawing programs stay');
    vis.render();
  });

  it('takes only the latest of two loads asked for in a row, whichever compiles first', async () => {
    const { vis, changes } = visualizer();
    vis.render();
    const [older, newer] = presets.filter((p) => p.comp.trim() !== '').slice(0, 2);
    await Promise.all([vis.loadPreset(older, 0), vis.loadPreset(newer, 0)]);
    assert.equal(changes.length, 1);
    for (const step of changes[0].steps) step();
    changes[0].switch_in();
    assert.equal(vis.renderer.preset.comp, newer.comp);
  });

  it('compiles nothing on a resize', () => {
    const { vis } = visualizer();
    vis.render();
    const links = count.links;
    vis.setRendererSize(200, 150);
    vis.setRendererSize(640, 480);
    vis.render();
    assert.equal(count.links, links);
  });
});
