// Creating the visualizer compiles and links about forty shader programs,
// fills six noise textures and sets up the equations of its blank first
// preset, each a piece of work that holds the page's thread
// (seconds in all when the GL driver draws in software on a busy machine).
// The patched visualizer (patches/butterchurn.mjs) hands each piece to
// `setup_step`: while a set-up is being collected the piece is kept for
// later, to run one per task (`run_steps`), so the page answers between
// them; at any other time it runs at once.

let collecting = null;

export function setup_step(piece) {
  if (collecting) collecting.push(piece);
  else piece();
}

// Calls `create()` with the pieces it asks for kept back; answers what it
// made and the kept pieces, in order.
export function collect_setup_steps(create) {
  const outer = collecting;
  const steps = [];
  collecting = steps;
  try {
    return { made: create(), steps };
  } finally {
    collecting = outer;
  }
}

const next_task = (f) => setTimeout(f, 0);

// Runs `steps` one per task of `later`, then calls `done(longest_ms,
// total_ms)`. A failing step stops the rest and goes to `failed`.
export function run_steps(steps, { done, failed = (e) => console.error(e), later = next_task, now = () => performance.now() }) {
  let index = 0;
  let longest = 0;
  let total = 0;
  const step = () => {
    if (index === steps.length) {
      done(longest, total);
      return;
    }
    const t = now();
    try {
      steps[index++]();
    } catch (e) {
      failed(e);
      return;
    }
    const ms = now() - t;
    longest = Math.max(longest, ms);
    total += ms;
    later(step);
  };
  later(step);
}
