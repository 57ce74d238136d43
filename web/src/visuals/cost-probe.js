// What a preset's frame costs on this renderer, found before the preset is
// shown: its frame drawn at a few pixels a side. On software drawing a
// preset whose cost sits in one small part of its picture takes minutes
// there for one frame, which no one can end once begun (WebKit waits for the
// driver, and an ended worker leaves the frame to finish). At the probe's
// sizes such a frame costs seconds at worst, not minutes.
//
// A frame's cost has three parts: one that does not depend on the drawing
// at all (the equations, the draw calls: the frame with every pixel clipped
// away), one that comes with drawing any pixels (each pass's start on the
// renderer's threads), and one that follows the number of pixels. The probe
// draws at 4 x 4 and at 16 x 16 pixels: the difference is the cost of 240
// pixels, which a frame at a real size pays that many times over, shared
// among the renderer's threads by tiles of 64 x 64 pixels. A 4 x 4 frame
// that already takes long is not drawn larger: every pixel of it is taken
// as that costly.

const SMALL_PX = 4;
const LARGER_PX = 16;
const TILE_PX = 64;
// Sixteen pixels this costly make any real frame last minutes.
const HOPELESS_MS = 250;

// `draw()` draws one frame at the size `resize(w, h)` set; `drawn()`
// answers a promise of the renderer having drawn it (asked aside, never
// waited for in a GL call, which would hold every thread using GL in this
// process); `clip(on)` clips every pixel away or none; `over(cost)` tells
// whether a cost found is too much, so that it is measured again (noise only
// makes a frame longer: the shorter of two readings counts). Answers a
// promise of { fixed_ms, small_ms, px_ms }: the frame clipped, the frame at
// 4 x 4, and each pixel more.
export async function probe_cost({
  draw, drawn, resize, clip, width, height, over = () => false, now = () => performance.now(),
}) {
  const timed = async (clipped = false) => {
    const t = now();
    // Clipping applies to the draw calls as they are made.
    if (clipped) clip(true);
    draw();
    if (clipped) clip(false);
    await drawn();
    return now() - t;
  };
  const at = async (px) => {
    resize(px, px);
    return timed();
  };
  try {
    resize(SMALL_PX, SMALL_PX);
    // The first frame compiles the preset's programs for the renderer.
    await timed();
    const reading = async () => {
      const fixed_ms = await timed(true);
      const small_ms = await at(SMALL_PX);
      if (small_ms - fixed_ms > HOPELESS_MS) {
        return { fixed_ms, small_ms, px_ms: (small_ms - fixed_ms) / (SMALL_PX * SMALL_PX) };
      }
      const larger_ms = await at(LARGER_PX);
      return { fixed_ms, small_ms, px_ms: Math.max(0, larger_ms - small_ms) / (LARGER_PX ** 2 - SMALL_PX ** 2) };
    };
    const first = await reading();
    if (first.small_ms - first.fixed_ms > HOPELESS_MS || !over(first)) return first;
    const second = await reading();
    return second.px_ms < first.px_ms ? second : first;
  } finally {
    resize(width, height);
  }
}

// The cost of a frame of `width` x `height` pixels from the probe's figures,
// with `threads` for the renderer.
export function predicted_frame_ms({ small_ms, px_ms }, width, height, threads) {
  const tiles = Math.ceil(width / TILE_PX) * Math.ceil(height / TILE_PX);
  const more = Math.max(0, width * height - SMALL_PX * SMALL_PX);
  return small_ms + (px_ms * more) / Math.max(1, Math.min(threads, tiles));
}
