// What a preset's frame costs on this renderer, found before the preset is
// shown: its frame drawn at a size of a few pixels. The software renderer
// shades a picture in blocks of 4 x 4 pixels, and a preset whose cost sits in
// one small part of its picture takes it minutes there for one frame, which
// no one can end once begun (WebKit waits for the driver, and an ended worker
// leaves the frame to finish). At the probe's size such a frame is one block
// of that work: seconds at worst, not minutes. The same frame with every
// pixel clipped away gives the part of the cost that does not follow the
// size (the equations, the draw calls); the rest is the cost of a block, and
// a frame at a real size costs about that many blocks more, shared among the
// renderer's threads by tiles of 64 x 64 pixels.

const PROBE_PX = 4;
const BLOCK_PX = 4;
const TILE_PX = 64;
// A block this costly already makes any real frame too long: the probe is
// not repeated.
const CLEAR_BLOCK_MS = 20;

// `draw()` draws one frame at the size `resize(w, h)` set; `drawn()`
// answers a promise of the renderer having drawn it (asked aside, never
// waited for in a GL call, which would hold every thread using GL in this
// process); `clip(on)` clips every pixel away or none. Answers a promise of
// { fixed_ms, block_ms }.
export async function probe_cost({ draw, drawn, resize, clip, width, height, now = () => performance.now() }) {
  const timed = async () => {
    const t = now();
    draw();
    await drawn();
    return now() - t;
  };
  // Clipping applies to the draw calls as they are made.
  const clipped = async () => {
    const t = now();
    clip(true);
    draw();
    clip(false);
    await drawn();
    return now() - t;
  };
  resize(PROBE_PX, PROBE_PX);
  try {
    // The first frame compiles the preset's programs for the renderer.
    await timed();
    let fixed_ms = await clipped();
    let whole_ms = await timed();
    if (whole_ms - fixed_ms < CLEAR_BLOCK_MS) {
      // Noise only makes a frame longer: the shortest of two is its cost.
      fixed_ms = Math.min(fixed_ms, await clipped());
      whole_ms = Math.min(whole_ms, await timed());
    }
    return { fixed_ms, block_ms: Math.max(0, whole_ms - fixed_ms) };
  } finally {
    resize(width, height);
  }
}

// The cost of a frame of `width` x `height` pixels from the probe's figures,
// with `threads` for the renderer.
export function predicted_frame_ms({ fixed_ms, block_ms }, width, height, threads) {
  const blocks = Math.ceil(width / BLOCK_PX) * Math.ceil(height / BLOCK_PX);
  const tiles = Math.ceil(width / TILE_PX) * Math.ceil(height / TILE_PX);
  return fixed_ms + (block_ms * blocks) / Math.max(1, Math.min(threads, tiles));
}
