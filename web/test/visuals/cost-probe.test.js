import assert from 'node:assert/strict';
import { describe, it } from 'node:test';

import { predicted_frame_ms, probe_cost } from '../../src/visuals/cost-probe.js';

// A renderer stand-in on a clock it advances: a frame costs `fixed` ms, plus
// `start` ms once any pixel is drawn, plus `px` ms a pixel not clipped
// away; the first frame also `first` ms (its programs compiled), and the
// frames listed in `noisy` (by number) `noise` ms more.
function renderer({ fixed, start = 0, px, first = 0, noisy = [], noise = 0 }) {
  const clock = { t: 0 };
  const sizes = [];
  let size = null;
  let clipped = false;
  let frames = 0;
  return {
    clock,
    sizes,
    options: {
      draw: () => {
        frames += 1;
        clock.t += fixed + (frames === 1 ? first : 0) + (noisy.includes(frames) ? noise : 0);
        if (!clipped) clock.t += start + px * size[0] * size[1];
      },
      drawn: async () => {},
      resize: (w, h) => {
        size = [w, h];
        sizes.push(size);
      },
      clip: (on) => {
        clipped = on;
      },
      width: 200,
      height: 150,
      now: () => clock.t,
    },
  };
}

const close = (a, b) => Math.abs(a - b) < 1e-9;

describe('the cost probe', () => {
  it('tells the cost of each pixel from the costs that do not follow the size, and gives the size back', async () => {
    const r = renderer({ fixed: 6, start: 20, px: 0.001, first: 900 });
    const cost = await probe_cost(r.options);
    assert.equal(cost.fixed_ms, 6);
    assert.ok(close(cost.px_ms, 0.001));
    assert.deepEqual(r.sizes.at(-1), [200, 150]);
    // The passes' start on a busy renderer is no reason to leave a light preset.
    assert.ok(predicted_frame_ms(cost, 200, 150, 8) < 40, 'a light preset fits');
  });

  it('finds a preset whose cost sits in its pixels too heavy, without drawing it larger than 4 x 4', async () => {
    const r = renderer({ fixed: 6, px: 1500 / 16 });
    const cost = await probe_cost(r.options);
    assert.ok(!r.sizes.some(([w]) => w > 4 && w < 200), 'never drawn at 16 x 16');
    assert.ok(r.clock.t < 3 * 1600, 'the costly frame drawn no more than needed');
    assert.ok(predicted_frame_ms(cost, 64, 48, 16) > 60000);
  });

  it('measures a cost found too high again, and keeps the lower reading', async () => {
    // The 16 x 16 frame of the first reading (frame 4) came on a busy moment.
    const r = renderer({ fixed: 6, px: 0.001, noisy: [4], noise: 300 });
    let asked = 0;
    const cost = await probe_cost({ ...r.options, over: (found) => (asked++, predicted_frame_ms(found, 160, 120, 8) > 1000) });
    assert.equal(asked, 1);
    assert.ok(close(cost.px_ms, 0.001));
  });

  it('shares the pixels among the threads by tiles of 64 pixels', () => {
    const cost = { fixed_ms: 5, small_ms: 10, px_ms: 1 };
    assert.equal(predicted_frame_ms(cost, 64, 64, 8), 10 + 4096 - 16);
    assert.equal(predicted_frame_ms(cost, 128, 128, 8), 10 + (16384 - 16) / 4);
    assert.equal(predicted_frame_ms(cost, 128, 128, 2), 10 + (16384 - 16) / 2);
  });
});
