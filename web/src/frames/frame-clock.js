// One clock gives every animation loop of the page its frames. A frame the
// page paints costs much the same whether one small canvas changed or many:
// when each loop asks the browser for frames of its own, their frames fall
// apart and the page paints more often than any of them needs. Here all loops
// draw in the same animation frame, each at most at its own rate and only
// while it has something new to draw (`wants`); when none wants a frame, no
// animation frame and no timer is pending. A loop that rests until a later
// due time waits on a timer, so a loop at 30 frames a second does not wake the
// page on the frames between. A frame that ran long makes its loop rest as
// long again; a loop that draws at a size keeps its own frame budget
// (frame-budget.js), which lowers the size when its frames run long.

// A frame that comes within this of a loop's due time draws it, so a loop at
// 30 frames a second on a 60 Hz display does not slip to 20 on jitter.
const DUE_SLACK_MS = 4;
// The time between animation frames of the display, near enough: a loop due
// within this is served by the next animation frame, a later one by a timer.
const FRAME_MS = 1000 / 60;

// `request(f)`: the browser's animation frames; `later(f, ms)`
// / `cancel_later(id)`: timers; `now()`: the page's clock in ms; `active()`:
// whether the page can be seen at all (a hidden page takes no frames).
export function make_frame_clock({
  request = (f) => requestAnimationFrame(f),
  later = (f, ms) => setTimeout(f, ms),
  cancel_later = (id) => clearTimeout(id),
  now = () => performance.now(),
  active = () => true,
} = {}) {
  const loops = new Set();
  let once = [];
  let frame_id = null;
  let timer_id = null;
  let frames = 0;
  let in_frame = false;
  let last_frame = -Infinity;

  function schedule() {
    if (frame_id != null) return;
    if (timer_id != null) {
      cancel_later(timer_id);
      timer_id = null;
    }
    let due = Infinity;
    if (active()) for (const loop of loops) if (loop.next_at < due && loop.wants()) due = loop.next_at;
    // A one-time callback joins a loop's frame that comes within two frames
    // of the display, else it takes the next one.
    if (once.length > 0 && !(due <= now() + 2 * FRAME_MS)) due = -Infinity;
    if (due === Infinity) return;
    // A loop due by the display's next frame asks for it now. Else a timer
    // ends half a frame before the first frame at which the loop is due
    // (frames come at whole frame times from the last one), so the frame
    // asked for then is that one, not the one before.
    const t = now();
    const phase = last_frame > t - 1000 ? last_frame : t - FRAME_MS;
    const frames_on = Math.ceil((due - DUE_SLACK_MS - phase) / FRAME_MS);
    const wait = phase + frames_on * FRAME_MS - FRAME_MS / 2 - t;
    if (frames_on <= 1 || wait < 1) {
      frame_id = request(run_frame);
    } else {
      timer_id = later(() => {
        timer_id = null;
        schedule();
      }, wait);
    }
  }

  // A loop that fails is reported as an uncaught error of its own, and the
  // other loops and the next frames go on.
  function run_apart(f) {
    try {
      f();
    } catch (e) {
      queueMicrotask(() => {
        throw e;
      });
    }
  }

  // Loops at 30 frames a second or so draw every other frame of the
  // display; two of them on alternate frames would make the page paint at
  // every one. So slow loops due now, when another is due at the next frame,
  // wait one frame for it (once in a row), and from then on draw together.
  function waits_for_another(due, t) {
    if (due.some((loop) => loop.waited || !loop.slow())) return false;
    for (const loop of loops) {
      if (!due.includes(loop) && t + FRAME_MS >= loop.next_at - DUE_SLACK_MS && loop.wants()) return true;
    }
    return false;
  }

  function run_frame(t) {
    frame_id = null;
    frames += 1;
    last_frame = t;
    in_frame = true;
    const due = active() ? [...loops].filter((loop) => t >= loop.next_at - DUE_SLACK_MS && loop.wants()) : [];
    const wait = due.length > 0 && waits_for_another(due, t);
    for (const loop of due) {
      loop.waited = wait;
      if (wait) continue;
      const start = now();
      run_apart(() => loop.draw(t));
      const end = now();
      loop.drew(start, end);
    }
    const callbacks = once;
    once = [];
    for (const f of callbacks) run_apart(() => f(t));
    in_frame = false;
    schedule();
  }

  return {
    // Adds a loop: `draw(now)` draws one frame; `wants()` tells whether it has
    // something new to draw; `fps()` its highest rate now. Answers the loop's
    // handle: `wake()` after its `wants` may have turned true, `remove()`.
    add({ draw, wants = () => true, fps = () => 60 }) {
      const loop = {
        draw,
        wants,
        next_at: -Infinity,
        waited: false,
        // A loop that draws at most every other frame of the display.
        slow: () => 1000 / fps() >= 2 * FRAME_MS - DUE_SLACK_MS,
        drew(start, end) {
          // The loop rests at least as long as its frame took, so a loop
          // never holds more than half of the page's thread.
          loop.next_at = Math.max(start + 1000 / fps(), end + (end - start));
        },
      };
      loops.add(loop);
      schedule();
      return {
        wake: schedule,
        remove() {
          loops.delete(loop);
        },
      };
    },
    // Runs `f(now)` once, in the next frame of the loops.
    next_frame(f) {
      once.push(f);
      schedule();
    },
    // Looks again at every loop's `wants`: after a change they all follow
    // (the page shown or hidden, playback started or paused).
    wake: schedule,
    // How many animation frames the clock ran.
    get frames() {
      return frames;
    },
    // The number of the frame being drawn, null between frames: what is
    // read once per frame is read anew outside them.
    get frame() {
      return in_frame ? frames : null;
    },
    // Whether an animation frame or a timer is pending.
    get pending() {
      return frame_id != null || timer_id != null;
    },
  };
}
