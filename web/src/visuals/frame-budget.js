// The frame budget every animation loop of the page draws within. A frame
// runs on the page's only script thread: while it draws, a click, a command's
// answer or the player's `playing` event waits. So a loop measures what its
// frames cost, lowers its drawing size when they run long (the cost of a
// frame follows the pixels it draws), raises it again when they are cheap,
// and rests after each frame at least as long as the frame took. A loop whose
// frames stay long at the smallest size is told so (`heavy`), for it to draw
// something lighter. Pure logic on the times it is handed; the loops own the
// clock and the drawing.

// Frames are judged on their average over a few frames, so a frame a little
// over the budget now and then does not shrink the drawing; a frame this many
// times over the budget already held the page and shrinks it at once.
const AVERAGE_WEIGHT = 0.3;
const JUMP_FACTOR = 2;
// Frames left out of the judgement after a size change or a new scene: the
// first frames at a new size or with new shaders cost more than the rest.
const SETTLE_FRAMES = 2;
// Cheap frames this many in a row before the size grows by one step.
const GROW_AFTER_FRAMES = 45;
const GROW_STEP = 1.15;
const SHRINK_STEP = 0.8;
// Frames over the budget at the smallest size before the loop is heavy.
const HEAVY_AFTER_FRAMES = 6;
// Sizes are kept to sixteenths, so the drawing is not resized for a change
// of a pixel.
const SCALE_QUANTUM = 1 / 16;
// The part of the time between frame starts that a frame's rest leaves free
// (1: the loop takes at most half of the thread).
const REST_RATIO = 1;
// A frame that starts within this of its due time is drawn, so a loop at
// 30 frames a second on a 60 Hz display does not slip to 20 on jitter.
const DUE_SLACK_MS = 4;

// Renderer names of GL drawn in software on the processor.
const SOFTWARE_GL = /llvmpipe|softpipe|swiftshader|lavapipe|swrast|software|microsoft basic render/i;

export function is_software_renderer(name) {
  return typeof name === 'string' && SOFTWARE_GL.test(name);
}

// The starting point of a loop on this renderer: software GL starts smaller
// and slower, so its first frames do not already hold the page.
export function budget_start(software) {
  return software ? { scale: 0.5, max_fps: 30 } : { scale: 1, max_fps: 60 };
}

const quantize = (s) => Math.max(SCALE_QUANTUM, Math.round(s / SCALE_QUANTUM) * SCALE_QUANTUM);

// `budget_ms`: what one frame may cost; `scale`: the starting drawing size
// (1 = full); `min_scale`: the smallest; `max_fps`: the frame rate cap.
export function make_frame_budget({ budget_ms = 40, scale = 1, min_scale = 0.25, max_scale = 1, max_fps = 60 } = {}) {
  const min = quantize(min_scale);
  const max = quantize(max_scale);
  const min_interval = 1000 / max_fps;
  let current = Math.min(max, Math.max(min, quantize(scale)));
  let next_due = -Infinity;
  let average = null;
  let settle = SETTLE_FRAMES;
  let cheap_run = 0;
  let heavy_run = 0;
  let heavy = false;
  let last_cost = null;

  function resize(to) {
    const next = Math.min(max, Math.max(min, quantize(to)));
    if (next === current) return;
    current = next;
    average = null;
    settle = SETTLE_FRAMES;
    cheap_run = 0;
  }

  function judge(cost) {
    average = average == null ? cost : average + (cost - average) * AVERAGE_WEIGHT;
    if (cost > budget_ms * JUMP_FACTOR || average > budget_ms) {
      cheap_run = 0;
      const level = Math.max(cost > budget_ms * JUMP_FACTOR ? cost : 0, average);
      if (current > min) {
        // Cost follows the area: the side shrinks by the root of the excess.
        resize(Math.min(current * SHRINK_STEP, current * Math.sqrt(budget_ms / level)));
      } else if (++heavy_run >= HEAVY_AFTER_FRAMES) {
        heavy = true;
        heavy_run = 0;
        average = null;
        settle = SETTLE_FRAMES;
      }
      return;
    }
    heavy_run = 0;
    if (average < budget_ms / 2 && ++cheap_run >= GROW_AFTER_FRAMES) resize(current * GROW_STEP);
  }

  return {
    // The drawing size now, as a part of the full size.
    get scale() {
      return current;
    },
    // The smallest drawing size.
    get min_scale() {
      return min;
    },
    // Whether the drawing is at its smallest size.
    get smallest() {
      return current === min;
    },
    // What the last frames cost on average (ms), null before any.
    get cost() {
      return last_cost;
    },
    // Whether an animation frame at `now` (ms) should draw.
    due(now) {
      return now >= next_due - DUE_SLACK_MS;
    },
    // A frame that started at `start` and ended at `end` (ms) was drawn.
    drew(start, end) {
      const cost = Math.max(0, end - start);
      last_cost = last_cost == null ? cost : last_cost + (cost - last_cost) * AVERAGE_WEIGHT;
      next_due = Math.max(start + min_interval, end + cost * REST_RATIO);
      if (settle > 0) {
        settle--;
        return;
      }
      judge(cost);
    },
    // The drawing size times `factor`, within the smallest and the largest
    // (0: the smallest).
    scale_by(factor) {
      resize(current * factor);
    },
    // A new scene (a new preset) starts: its first frames are not judged.
    restart() {
      average = null;
      settle = SETTLE_FRAMES;
      heavy_run = 0;
      cheap_run = 0;
    },
    // True once after the frames stayed over the budget at the smallest size.
    take_heavy() {
      const was = heavy;
      heavy = false;
      return was;
    },
  };
}
