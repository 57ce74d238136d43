import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, describe, it } from 'node:test';
import { fileURLToPath } from 'node:url';

import { patch_butterchurn } from '../patches/butterchurn.mjs';
import { collect_setup_steps, run_preset_changes_with } from '../src/visuals/setup-steps.js';

const web = fileURLToPath(new URL('..', import.meta.url));
const bundle = readFileSync(join(web, 'node_modules/butterchurn/dist/butterchurn.js'), 'utf8');

// The visualizer runs here on an inert WebGL 2 context that counts its
// program links, and inert audio nodes.
const count = { links: 0, programs: 0 };
const gl = new Proxy({}, {
  get(_, key) {
    if (key === 'linkProgram') return () => { count.links++; };
    if (key === 'createProgram') return () => ({ program: ++count.programs });
    if (key === 'getShaderPrecisionFormat') return () => ({ precision: 23 });
    if (key === 'getExtension') return () => null;
    if (key === 'getAttribLocation') return () => 0;
    if (typeof key === 'string' && /^[A-Z0-9_]+$/.test(key)) return 1;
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

const patched = await load(patch_butterchurn(bundle, join(web, 'src/visuals/setup-steps.js')), 'patched.mjs');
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
    run_preset_changes_with(made.renderer, (change_steps, switch_in) => changes.push({ steps: change_steps, switch_in }));
    return { vis: made, changes };
  };
  const programs = (renderer) => [renderer.warpShader.shaderProgram, renderer.compShader.shaderProgram];

  it('compiles the new preset\'s programs one per step while the old one draws, and switches it in after', async () => {
    const { vis, changes } = visualizer();
    await vis.loadPreset(presets[0], 0);
    assert.equal(changes.length, 1);
    const drawing = programs(vis.renderer);
    const links = count.links;
    const per_step = changes[0].steps.map((step) => {
      const before = count.links;
      step();
      vis.render();
      return count.links - before;
    });
    assert.deepEqual(per_step, [1, 1]);
    assert.deepEqual(programs(vis.renderer), drawing, 'the old programs draw until the switch');
    changes[0].switch_in();
    const now_drawing = programs(vis.renderer);
    assert.ok(now_drawing.every((p, i) => p !== drawing[i]), 'the new programs draw after it');
    assert.equal(count.links, links + 2);
    vis.render();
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
