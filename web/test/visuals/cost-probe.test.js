import assert from 'node:assert/strict';
import { describe, it } from 'node:test';

import { predicted_frame_ms, probe_cost } from '../../src/visuals/cost-probe.js';

// A renderer stand-in whose frame costs `fixed` ms plus `block` ms a block
// of 4 x 4 pixels that is not clipped away, on a clock it advances.
function renderer({ fixed, block, first = 0 }) {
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
        clock.t += fixed + (frames === 1 ? first : 0);
        if (!clipped) clock.t += block * Math.ceil(size[0] / 4) * Math.ceil(size[1] / 4);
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

describe('the cost probe', () => {
  it('tells the cost that follows the size from the one that does not, at a few pixels, and gives the size back', async () => {
    const r = renderer({ fixed: 6, block: 0.02, first: 900 });
    const cost = await probe_cost(r.options);
    assert.equal(cost.fixed_ms, 6);
    assert.ok(Math.abs(cost.block_ms - 0.02) < 1e-9);
    assert.deepEqual(r.sizes, [[4, 4], [200, 150]]);
    assert.ok(predicted_frame_ms(cost, 200, 150, 8) < 20, 'a light preset fits');
  });

  it('finds a preset whose cost sits in its pixels too heavy at any real size, after one costly block', async () => {
    const r = renderer({ fixed: 6, block: 1500 });
    const cost = await probe_cost(r.options);
    assert.ok(r.clock.t < 3 * 1600, 'the probe draws the costly block no more than needed');
    assert.ok(predicted_frame_ms(cost, 64, 48, 16) > 60000);
  });

  it('shares the blocks among the threads by tiles of 64 pixels', () => {
    const cost = { fixed_ms: 5, block_ms: 1 };
    assert.equal(predicted_frame_ms(cost, 64, 64, 8), 5 + 256);
    assert.equal(predicted_frame_ms(cost, 128, 128, 8), 5 + 1024 / 4);
    assert.equal(predicted_frame_ms(cost, 128, 128, 2), 5 + 1024 / 2);
  });
});
