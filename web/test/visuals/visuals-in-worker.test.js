import assert from 'node:assert/strict';
import { describe, it } from 'node:test';

import { start_visuals_worker, worker_butterchurn } from '../../src/visuals/visuals-in-worker.js';

// A visuals worker stand-in: records what the page posts; `answer` sends a
// message as the worker would.
function fake_worker() {
  const worker = {
    posted: [],
    ended: false,
    postMessage(message) {
      this.posted.push(message);
    },
    terminate() {
      this.ended = true;
    },
    answer(data) {
      this.onmessage({ data });
    },
    sent: (type) => worker.posted.filter((m) => m.type === type),
  };
  return worker;
}

const picture = () => ({ closed: false, close() { this.closed = true; } });

// A visualizer drawing in a fake worker on a canvas that records what it
// shows, with a fake clock; `heavy` records the presets left.
function worker_visuals({ next = [], ...options } = {}) {
  const waiting = [];
  const clock = { t: 0 };
  const first = fake_worker();
  const shown = [];
  const canvas = { width: 400, height: 300, getContext: (type) => (type === 'bitmaprenderer' ? { transferFromImageBitmap: (p) => shown.push(p) } : null) };
  const heavy = [];
  const held = [];
  const notes = [];
  const blanks = [];
  const made = worker_butterchurn(first, async () => next.shift() ?? null, {
    on_blank: (why) => blanks.push(why),
    on_heavy: (preset, why) => {
      heavy.push([preset, why]);
      return true;
    },
    remember_held: (preset) => held.push(preset),
    on_note: (text) => notes.push(text),
    now: () => clock.t,
    later: (f) => waiting.push(f),
    ...options,
  });
  const audio = { sampleRate: 48000 };
  const visualizer = made.createVisualizer(audio, canvas, { width: 400, height: 300 });
  first.answer({ type: 'ready', renderer: 'a card', setup_ms: 20 });
  return { clock, first, shown, visualizer, heavy, held, notes, made, audio, waiting, blanks };
}

// Loads `preset` and has `worker` switch it in, its cost probed as `cost`.
function load(v, worker, preset, cost = undefined) {
  v.visualizer.loadPreset(preset, 0);
  const { id } = worker.sent('load').at(-1);
  worker.answer({ type: 'loaded', id, ms: 5, cost, threads: 8 });
  return id;
}

describe('presets drawn in a worker', () => {
  it('asks for one frame at a time, with the sound, and shows each picture it answers', () => {
    const v = worker_visuals();
    const preset = { name: 'a' };
    const id = load(v, v.first, preset);
    assert.deepEqual(v.first.sent('create')[0].sample_rate, 48000);
    for (let i = 0; i < 5; i++) {
      v.clock.t += 20;
      v.visualizer.render();
    }
    const frames = v.first.sent('frame');
    assert.equal(frames.length, 1, 'no second frame while the first is out');
    assert.equal(frames[0].levels.timeByteArrayL.length, 1024);
    const p = picture();
    v.first.answer({ type: 'frame', id, picture: p });
    assert.deepEqual(v.shown, [p]);
    v.clock.t += 100;
    v.visualizer.render();
    assert.equal(v.first.sent('frame').length, 2);
  });

  it('draws nothing while a preset is on its way in, then draws it', () => {
    const v = worker_visuals();
    v.visualizer.loadPreset({ name: 'a' }, 0);
    v.clock.t += 100;
    v.visualizer.render();
    assert.equal(v.first.sent('frame').length, 0);
    v.first.answer({ type: 'loaded', id: v.first.sent('load')[0].id, ms: 5 });
    v.visualizer.render();
    assert.equal(v.first.sent('frame').length, 1);
  });

  it('leaves a preset whose frame is not back after a second, and replaces a worker stuck in it', async () => {
    const second = fake_worker();
    // The stuck worker keeps WebGL for a while: the first new one cannot draw.
    const v = worker_visuals({ next: [null, second] });
    const stuck = { name: 'tile' };
    load(v, v.first, stuck);
    v.clock.t += 100;
    v.visualizer.render();
    v.clock.t += 900;
    v.visualizer.render();
    assert.deepEqual(v.heavy, [], 'not yet');
    v.clock.t += 200;
    v.visualizer.render();
    assert.deepEqual(v.heavy, [[stuck, 'stalled']]);
    assert.deepEqual(v.held, [], 'a long frame alone is not remembered');
    // The player takes the next preset; the stuck worker never answers it.
    const next = { name: 'next' };
    v.visualizer.loadPreset(next, 0);
    v.clock.t += 5000;
    v.visualizer.render();
    assert.ok(v.first.ended, 'the stuck worker is ended');
    assert.deepEqual(v.held, [stuck], 'the preset it was stuck in is remembered');
    await new Promise((resolve) => setImmediate(resolve));
    assert.equal(v.waiting.length, 1, 'another is tried later');
    v.waiting.shift()();
    await new Promise((resolve) => setImmediate(resolve));
    assert.equal(second.sent('create').length, 1);
    assert.deepEqual(second.sent('load').map((m) => m.preset), [next], 'the new worker draws the preset asked for last');
    second.answer({ type: 'ready', renderer: 'a card', setup_ms: 20 });
    second.answer({ type: 'loaded', id: second.sent('load')[0].id, ms: 5 });
    v.clock.t += 100;
    v.visualizer.render();
    assert.equal(second.sent('frame').length, 1, 'the pictures come back');
  });

  it('with no first worker (none answered in time), stands in at once and gives each next one longer to answer', async () => {
    const waits = [];
    const later = [];
    const blanks = [];
    const worker = fake_worker();
    const answers = [null, null, null, null, worker];
    const made = worker_butterchurn(null, async (wait_ms) => {
      waits.push(wait_ms);
      return answers.shift();
    }, { on_blank: (why) => blanks.push(why), later: (f) => later.push(f), now: () => 0 });
    const shown = [];
    const canvas = { width: 400, height: 300, getContext: () => ({ transferFromImageBitmap: (p) => shown.push(p) }) };
    const visualizer = made.createVisualizer({ sampleRate: 48000 }, canvas, { width: 400, height: 300 });
    visualizer.loadPreset({ name: 'a' }, 0);
    assert.deepEqual(blanks, ['the visuals are still starting'], 'not a black picture meanwhile');
    for (let i = 0; i < 4; i++) {
      await new Promise((resolve) => setImmediate(resolve));
      later.splice(0).forEach((f) => f());
    }
    await new Promise((resolve) => setImmediate(resolve));
    assert.deepEqual(waits, [10000, 20000, 40000, 60000, 60000]);
    assert.deepEqual(worker.sent('load').map((m) => m.preset), [{ name: 'a' }], 'the worker that answers draws the preset asked for');
    worker.answer({ type: 'ready', renderer: 'llvmpipe', setup_ms: 20 });
    worker.answer({ type: 'loaded', id: worker.sent('load')[0].id, ms: 5 });
    visualizer.render();
    worker.answer({ type: 'frame', picture: picture() });
    assert.equal(shown.length, 1);
    assert.equal(blanks.at(-1), null, 'its first picture ends the stand-in');
  });

  it('probes a preset\'s cost on software drawing only', () => {
    const v = worker_visuals();
    v.visualizer.loadPreset({ name: 'on a card' }, 0);
    assert.equal(v.first.sent('load').at(-1).probe, null);
    const soft = worker_visuals();
    soft.first.answer({ type: 'ready', renderer: 'llvmpipe (LLVM 19.1.7, 256 bits)', setup_ms: 20 });
    soft.visualizer.loadPreset({ name: 'in software' }, 0);
    const { probe } = soft.first.sent('load').at(-1);
    assert.ok(probe.limit_ms > 0 && probe.smallest.width > 0 && probe.smallest.width <= 400);
  });

  it('leaves a worker probing a preset to finish, with Code Rain standing in, and judges the preset it probed', () => {
    const v = worker_visuals();
    load(v, v.first, { name: 'a' });
    const heavy = { name: 'tile' };
    v.visualizer.loadPreset(heavy, 0);
    const heavy_id = v.first.sent('load').at(-1).id;
    v.first.answer({ type: 'drawing', id: heavy_id });
    // The cycle asks for another preset every 15 s while the worker probes.
    const later = { name: 'later' };
    for (let i = 0; i < 4; i++) {
      v.clock.t += 15000;
      v.visualizer.render();
      v.visualizer.loadPreset(i < 3 ? { name: `between ${i}` } : later, 0);
    }
    assert.deepEqual(v.blanks, ['a preset takes long to draw'], 'Code Rain stands in, said once');
    assert.equal(v.first.ended, false, 'ending it would end none of its work');
    v.first.answer({ type: 'loaded', id: heavy_id, ms: 5, cost: { fixed_ms: 5, small_ms: 60000, px_ms: 3750 }, threads: 8 });
    assert.deepEqual(v.held, [heavy], 'the preset it probed counts a stall, though overtaken');
    const { id } = v.first.sent('load').at(-1);
    v.first.answer({ type: 'loaded', id, ms: 5, cost: { fixed_ms: 5, small_ms: 6, px_ms: 0.0001 }, threads: 8 });
    v.visualizer.render();
    assert.equal(v.first.sent('frame').length, 1, 'the preset asked for last draws');
    assert.deepEqual(v.first.sent('load').at(-1).preset, later);
  });

  it('ends a worker whose end ends its work once a preset\'s first frames run long, and another preset takes over', async () => {
    const second = fake_worker();
    const v = worker_visuals({ next: [second], ends_work: true });
    const a = { name: 'a' };
    load(v, v.first, a);
    const heavy = { name: 'tile' };
    v.visualizer.loadPreset(heavy, 0);
    v.first.answer({ type: 'drawing', id: v.first.sent('load').at(-1).id });
    v.clock.t += 9000;
    v.visualizer.render();
    assert.equal(v.first.ended, false, 'not yet');
    v.clock.t += 1500;
    v.visualizer.render();
    assert.ok(v.first.ended, 'ended with its work');
    assert.deepEqual(v.held, [heavy], 'counts a stall');
    assert.deepEqual(v.heavy, [[heavy, 'stalled']], 'another takes its place');
    assert.deepEqual(v.blanks, ['a preset takes long to draw', 'a preset took too long to draw'], 'Code Rain stands in meanwhile');
    await new Promise((resolve) => setImmediate(resolve));
    assert.deepEqual(second.sent('load').map((m) => m.preset), [a], 'the new worker draws the preset before it');
    const next = { name: 'next' };
    v.visualizer.loadPreset(next, 0);
    second.answer({ type: 'ready', renderer: 'llvmpipe', setup_ms: 20 });
    const { id } = second.sent('load').at(-1);
    assert.equal(second.sent('load').at(-1).preset, next);
    second.answer({ type: 'loaded', id, ms: 5 });
    v.clock.t += 100;
    v.visualizer.render();
    second.answer({ type: 'frame', id, picture: picture() });
    assert.deepEqual(v.blanks.at(-1), null, 'a real preset\'s picture ends the stand-in');
  });

  it('ends a worker whose end ends its process once its visuals have asked for no frame for a minute, and starts one when they draw', async () => {
    const second = fake_worker();
    const v = worker_visuals({ next: [second], ends_work: true });
    const a = { name: 'a' };
    const id = load(v, v.first, a);
    // What was waiting then (a check looks again later).
    const run_waiting = () => v.waiting.splice(0).forEach((f) => f());
    // Frames asked for every 20 s keep it.
    for (let i = 0; i < 4; i++) {
      v.clock.t += 20000;
      v.visualizer.render();
      v.first.answer({ type: 'frame', id, picture: picture() });
      run_waiting();
    }
    assert.equal(v.first.ended, false);
    // Then the window closes: nothing renders.
    v.clock.t += 59000;
    run_waiting();
    assert.equal(v.first.ended, false, 'not yet');
    v.clock.t += 1000;
    run_waiting();
    assert.ok(v.first.ended, 'ended after a minute without a frame asked for');
    assert.equal(v.notes.filter((n) => /rest/.test(n)).length, 1);
    // Shown anew, it wants frames and the first one starts a worker with the
    // preset it drew, without Code Rain standing in at once.
    v.made.createVisualizer(v.audio, { width: 400, height: 300, getContext: () => null }, { width: 400, height: 300 });
    assert.equal(v.visualizer.wantsFrames(), true);
    v.visualizer.render();
    await new Promise((resolve) => setImmediate(resolve));
    assert.deepEqual(second.sent('load').map((m) => m.preset), [a]);
    v.clock.t += 100;
    v.visualizer.render();
    assert.deepEqual(v.blanks, []);
  });

  it('ends first frames that hold up a newer preset for over 2 s where ending the worker ends them', async () => {
    const second = fake_worker();
    const v = worker_visuals({ next: [second], ends_work: true });
    load(v, v.first, { name: 'a' });
    const heavy = { name: 'tile' };
    v.visualizer.loadPreset(heavy, 0);
    v.first.answer({ type: 'drawing', id: v.first.sent('load').at(-1).id });
    v.clock.t += 1500;
    v.visualizer.render();
    const next = { name: 'next' };
    v.visualizer.loadPreset(next, 0);
    v.visualizer.render();
    assert.equal(v.first.ended, false, 'quick first frames are waited for');
    v.clock.t += 600;
    v.visualizer.render();
    assert.ok(v.first.ended);
    assert.deepEqual(v.held, [], 'overtaken, not a stall');
    assert.deepEqual(v.heavy, [], 'the newer preset is the one drawn');
    await new Promise((resolve) => setImmediate(resolve));
    assert.deepEqual(second.sent('load').map((m) => m.preset), [next]);
  });

  it('ends a frame that holds up a newer preset for over 2 s where ending the worker ends it', async () => {
    const second = fake_worker();
    const v = worker_visuals({ next: [second], ends_work: true });
    const stuck = { name: 'tile' };
    load(v, v.first, stuck);
    v.clock.t += 100;
    v.visualizer.render();
    const next = { name: 'next' };
    v.clock.t += 1000;
    v.visualizer.loadPreset(next, 0);
    v.visualizer.render();
    assert.equal(v.first.ended, false, 'not yet');
    v.clock.t += 1100;
    v.visualizer.render();
    assert.ok(v.first.ended, 'ended at 2 s, not 5');
    assert.deepEqual(v.held, [stuck]);
    await new Promise((resolve) => setImmediate(resolve));
    assert.deepEqual(second.sent('load').map((m) => m.preset), [next]);
  });

  it('lets Code Rain stand in for a picture left standing over 3 s while a preset loads, until the next picture', () => {
    const v = worker_visuals();
    const id = load(v, v.first, { name: 'a' });
    v.clock.t += 100;
    v.visualizer.render();
    v.first.answer({ type: 'frame', id, picture: picture() });
    v.visualizer.loadPreset({ name: 'slow to compile' }, 0);
    v.clock.t += 2900;
    v.visualizer.render();
    assert.deepEqual(v.blanks, [], 'not yet');
    v.clock.t += 200;
    v.visualizer.render();
    assert.deepEqual(v.blanks, ['a preset takes long to draw']);
    const next = v.first.sent('load').at(-1).id;
    v.first.answer({ type: 'loaded', id: next, ms: 3000 });
    v.visualizer.render();
    v.first.answer({ type: 'frame', id: next, picture: picture() });
    assert.deepEqual(v.blanks, ['a preset takes long to draw', null]);
  });

  it('counts a stuck load from the oldest load the worker has not answered, and then replaces the worker', () => {
    const v = worker_visuals({ next: [fake_worker()] });
    v.visualizer.loadPreset({ name: 'a' }, 0);
    for (let i = 0; i < 2; i++) {
      v.clock.t += 15000;
      v.visualizer.render();
      v.visualizer.loadPreset({ name: `next ${i}` }, 0);
    }
    assert.equal(v.first.ended, false);
    v.clock.t += 1;
    v.visualizer.render();
    assert.ok(v.first.ended, '30 s after the first load not answered');
  });

  it('wants frames while nothing plays until a picture has built up, again for a new preset or canvas', () => {
    const v = worker_visuals();
    const id = load(v, v.first, { name: 'a' });
    const draw_one = () => {
      v.clock.t += 400;
      v.visualizer.render();
      v.first.answer({ type: 'frame', id, picture: picture() });
    };
    assert.equal(v.visualizer.wantsFrames(), true);
    draw_one();
    assert.equal(v.visualizer.wantsFrames(), true, 'one frame is the first of a picture building up');
    for (let i = 0; i < 3; i++) draw_one();
    assert.equal(v.visualizer.wantsFrames(), false);
    v.made.createVisualizer(v.audio, { width: 800, height: 600, getContext: () => null }, { width: 800, height: 600 });
    assert.equal(v.visualizer.wantsFrames(), true);
  });

  it('never draws a preset whose probed frame would take over a second even at the smallest size, and stands in', () => {
    const v = worker_visuals();
    const heavy = { name: 'tile' };
    load(v, v.first, heavy, { fixed_ms: 5, small_ms: 905, px_ms: 900 / 16 });
    v.clock.t += 100;
    v.visualizer.render();
    assert.equal(v.first.sent('frame').length, 0);
    assert.deepEqual(v.heavy, [[heavy, 'costly']]);
    assert.deepEqual(v.held, [heavy]);
    assert.equal(v.blanks.length, 1);
    assert.ok(v.blanks[0]);
    // The next preset loads without a blend that would draw the heavy one.
    v.visualizer.loadPreset({ name: 'light' }, 2.7);
    const next = v.first.sent('load').at(-1);
    assert.equal(next.blend, 0);
    v.first.answer({ type: 'loaded', id: next.id, ms: 5, cost: { fixed_ms: 5, small_ms: 6, px_ms: 0.0001 }, threads: 8 });
    v.clock.t += 100;
    v.visualizer.render();
    assert.equal(v.first.sent('frame').length, 1);
    v.first.answer({ type: 'frame', id: next.id, picture: picture() });
    assert.deepEqual(v.blanks.slice(1), [null], 'the stand-in ends with the first picture');
  });

  it('keeps its worker for a visuals window shown anew, on the new canvas, without loading its preset again', () => {
    const v = worker_visuals();
    const preset = { name: 'a' };
    const id = load(v, v.first, preset);
    const shown = [];
    const canvas = { width: 800, height: 600, getContext: () => ({ transferFromImageBitmap: (p) => shown.push(p) }) };
    const node = { context: v.audio, connect() { this.links = (this.links ?? 0) + 1; } };
    Object.assign(v.audio, {
      createAnalyser: () => ({ getByteTimeDomainData() {} }),
      createChannelSplitter: () => ({ connect() {} }),
    });
    v.visualizer.connectAudio(node);
    const again = v.made.createVisualizer(v.audio, canvas, { width: 800, height: 600 });
    assert.equal(again, v.visualizer);
    again.connectAudio(node);
    assert.equal(node.links, 2, 'the sound is tapped once (mix and channels)');
    again.loadPreset(preset, 0);
    assert.equal(v.first.sent('load').length, 1);
    assert.equal(v.first.sent('create').length, 1);
    v.clock.t += 100;
    again.render();
    const p = picture();
    v.first.answer({ type: 'frame', id, picture: p });
    assert.deepEqual(shown, [p]);
  });
});

describe('starting the visuals worker', () => {
  it('answers the worker when it can draw, else null, and ends one that cannot', async () => {
    const cases = [
      [{ type: 'can-draw', answer: true }, true],
      [{ type: 'can-draw', answer: false }, false],
    ];
    for (const [message, can] of cases) {
      const worker = fake_worker();
      const started = start_visuals_worker('/w.js', { make_worker: () => worker, silent: () => assert.fail('it answered') });
      worker.answer(message);
      assert.equal(await started, can ? worker : null);
      assert.equal(worker.ended, !can);
    }
    const silent = fake_worker();
    let told = 0;
    assert.equal(await start_visuals_worker('/w.js', { make_worker: () => silent, wait_ms: 5, silent: () => told++ }), null);
    assert.equal(told, 1, 'silence is told apart from a worker that cannot draw');
    assert.equal(await start_visuals_worker('/w.js', { make_worker: () => { throw new Error('no workers'); } }), null);
  });
});
