import assert from 'node:assert/strict';
import { describe, it } from 'node:test';

import { once_per_frame } from '../../src/audio/frame-analysis.js';
import { make_frame_clock } from '../../src/frames/frame-clock.js';

const TICK = 1000 / 60;

// A page on a fake clock: animation frames come at the 60 Hz ticks of the
// display, timers at their time. A loop's frame costs what its draw adds to
// `page.t`. `frames` counts the animation frames that ran.
function fake_page({ active = () => true } = {}) {
  const page = { t: 0, frames: 0, requested: new Map(), timers: new Map() };
  let ids = 0;
  page.clock = make_frame_clock({
    request: (f) => page.requested.set(++ids, f) && ids,
    later: (f, ms) => page.timers.set(++ids, { f, at: page.t + ms }) && ids,
    cancel_later: (id) => page.timers.delete(id),
    now: () => page.t,
    active,
  });
  page.run = (ms) => {
    const end = page.t + ms;
    while (page.t < end) {
      const tick = (Math.floor(page.t / TICK + 1e-9) + 1) * TICK;
      const timer = [...page.timers].sort(([, a], [, b]) => a.at - b.at)[0];
      if (timer && timer[1].at <= tick) {
        page.timers.delete(timer[0]);
        page.t = Math.max(page.t, timer[1].at);
        timer[1].f();
        continue;
      }
      page.t = tick;
      const due = [...page.requested.values()];
      page.requested.clear();
      for (const f of due) {
        page.frames += 1;
        f(page.t);
      }
    }
  };
  page.pending = () => page.requested.size + page.timers.size;
  return page;
}

// A loop that counts its frames, wants them while `on.wants`, costs `on.cost` ms.
function counting_loop(page, { fps = 60, cost = 0, wants = true } = {}) {
  const on = { wants, cost, drawn: 0 };
  on.handle = page.clock.add({
    fps: () => fps,
    wants: () => on.wants,
    draw: () => {
      on.drawn += 1;
      page.t += on.cost;
    },
  });
  return on;
}

describe('frame clock', () => {
  it('runs animation frames only while a loop wants one, and leaves nothing pending when none does', () => {
    const page = fake_page();
    const loop = counting_loop(page, { wants: false });
    page.run(1000);
    assert.deepEqual([page.frames, page.pending()], [0, 0], 'no loop wants a frame: none runs');

    loop.wants = true;
    loop.handle.wake();
    page.run(1000);
    assert.ok(loop.drawn >= 58 && loop.drawn <= 60, `a 60 fps loop draws every frame (${loop.drawn})`);

    loop.wants = false;
    page.run(TICK);
    const frames = page.frames;
    page.run(5000);
    assert.deepEqual([page.frames - frames, page.pending()], [0, 0], 'after its last frame, nothing is pending');

    loop.handle.remove();
    loop.wants = true;
    page.clock.wake();
    assert.equal(page.pending(), 0, 'a removed loop asks for nothing');
  });

  it('draws each loop at its own rate in shared frames, with no animation frame between a slow loop\'s frames', () => {
    const page = fake_page();
    const slow = counting_loop(page, { fps: 30 });
    page.run(2000);
    assert.ok(slow.drawn >= 58 && slow.drawn <= 61, `30 fps on a 60 Hz display (${slow.drawn} in 2 s)`);
    assert.ok(page.frames <= slow.drawn + 1, `the page ran no frame the loop did not draw in (${page.frames})`);

    const fast = counting_loop(page, { fps: 60 });
    const before = { frames: page.frames, slow: slow.drawn };
    page.run(1000);
    assert.ok(page.frames - before.frames <= 61, 'both loops share the 60 frames of a second');
    assert.ok(fast.drawn >= 58, `the fast loop draws every frame (${fast.drawn})`);
    assert.ok(slow.drawn - before.slow <= 31, 'the slow one keeps its rate');
  });

  it('brings slow loops started out of step into the same frames', () => {
    const page = fake_page();
    const visuals = counting_loop(page, { fps: 30 });
    page.run(TICK);
    const backdrop = counting_loop(page, { fps: 1000 / 32 });
    page.run(100);
    const before = { frames: page.frames, visuals: visuals.drawn, backdrop: backdrop.drawn };
    page.run(2000);
    const drawn = { visuals: visuals.drawn - before.visuals, backdrop: backdrop.drawn - before.backdrop };
    assert.ok(drawn.visuals >= 58 && drawn.backdrop >= 58, `each keeps its rate (${JSON.stringify(drawn)})`);
    assert.ok(page.frames - before.frames <= 61, `in about 30 frames a second together (${page.frames - before.frames} in 2 s)`);
  });

  it('lets a loop whose frames run long rest as long as they took', () => {
    const page = fake_page();
    const loop = counting_loop(page, { fps: 60, cost: 50 });
    page.run(2000);
    assert.ok(loop.drawn <= 21, `50 ms frames at most every 100 ms (${loop.drawn} in 2 s)`);
    assert.ok(loop.drawn >= 15, `and not much less often (${loop.drawn})`);
  });

  it('takes no frames while the page is hidden, and goes on when it is shown and woken', () => {
    let shown = false;
    const page = fake_page({ active: () => shown });
    const loop = counting_loop(page);
    page.run(1000);
    assert.deepEqual([loop.drawn, page.frames, page.pending()], [0, 0, 0]);
    shown = true;
    page.clock.wake();
    page.run(500);
    assert.ok(loop.drawn >= 28);
  });

  it('runs a one-time callback in the next shared frame, once, and tells frames apart', () => {
    const page = fake_page();
    const seen = [];
    assert.equal(page.clock.frame, null, 'no frame runs');
    page.clock.next_frame(() => seen.push(page.clock.frame));
    page.clock.next_frame(() => seen.push(page.clock.frame));
    page.run(200);
    assert.deepEqual(seen, [1, 1], 'both in the first frame');
    assert.deepEqual([page.frames, page.pending()], [1, 0], 'and no frame after it');
  });

  it('runs a one-time callback in a slow loop\'s next frame rather than in a frame of its own', () => {
    const page = fake_page();
    const loop = counting_loop(page, { fps: 30 });
    page.run(1000);
    const before = page.frames;
    for (let i = 0; i < 10; i++) {
      page.clock.next_frame(() => {});
      page.run(100);
    }
    assert.ok(page.frames - before <= 31, `a second of the loop and ten callbacks take its 30 frames (${page.frames - before})`);
    assert.ok(loop.drawn >= 58);
  });
});

describe('analyser read once per frame', () => {
  // An analyser whose readings are numbered: reading n fills every byte with n.
  function numbered_analyser() {
    const a = { fftSize: 8, readings: 0 };
    const fill = (into) => into.fill(++a.readings);
    Object.assign(a, { getByteFrequencyData: fill, getByteTimeDomainData: fill });
    Object.defineProperty(a, 'frequencyBinCount', { get: () => a.fftSize / 2 });
    return a;
  }

  it('hands every reader of a frame the same reading, and reads anew in the next frame and between frames', () => {
    const analyser = numbered_analyser();
    let frame = 1;
    const shared = once_per_frame(analyser, () => frame);
    const bars = new Uint8Array(4);
    const backdrop = new Uint8Array(2);
    shared.getByteFrequencyData(bars);
    shared.getByteFrequencyData(backdrop);
    assert.deepEqual([...bars, ...backdrop], [1, 1, 1, 1, 1, 1], 'one reading, cut to each reader\'s length');
    const wave = new Uint8Array(8);
    shared.getByteTimeDomainData(wave);
    assert.deepEqual([...wave], Array(8).fill(2), 'the wave is a reading of its own');

    frame = 2;
    shared.getByteFrequencyData(bars);
    assert.equal(bars[0], 3, 'a new frame reads again');
    frame = null;
    shared.getByteFrequencyData(bars);
    shared.getByteFrequencyData(bars);
    assert.equal(bars[0], 5, 'between frames every call reads');

    frame = 3;
    shared.fftSize = 16;
    const more = new Uint8Array(8);
    shared.getByteFrequencyData(more);
    assert.deepEqual([analyser.fftSize, more.every((v) => v === 6)], [16, true], 'a new size reaches the analyser');
  });
});
