// Creating the visualizer compiles and links about forty shader programs,
// fills six noise textures and sets up the equations of its blank first
// preset, each a piece of work that holds the page's thread
// (seconds in all when the GL driver draws in software on a busy machine).
// The patched visualizer (patches/butterchurn.mjs) hands each piece to
// `setup_step`: while a set-up is being collected the piece is kept for
// later, to run one per task (`run_steps`), so the page answers between
// them; at any other time it runs at once. A preset change is handed over
// the same way (`preset_change`): its programs, then its switch-in.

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

const next_task = (f, rest_ms = 0) => setTimeout(f, rest_ms);

// Runs `steps` one per task of `later(f, rest_ms)`, each after a rest as long
// as the step before took, so the page keeps at least half of its thread
// (on a busy machine a step takes several times its usual time, and an
// answer to the page waits behind more than one); then calls `done(longest_ms,
// total_ms)`. A failing step stops the rest and goes to `failed`; once
// `dropped()` answers true, nothing more runs.
export function run_steps(steps, {
  done, failed = (e) => console.error(e), later = next_task, now = () => performance.now(), dropped = () => false,
}) {
  let index = 0;
  let longest = 0;
  let total = 0;
  const step = () => {
    if (dropped()) return;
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
    later(step, ms);
  };
  later(step);
}

// Who runs the preset changes of each of the visualizer's renderers; one
// without runs them at once, as the plain visualizer did.
const change_runners = new WeakMap();

// `run(steps, switch_in, discard)` takes every later preset change of `renderer`.
export function run_preset_changes_with(renderer, run) {
  change_runners.set(renderer, run);
}

// A preset change of `renderer`: `steps` compile its programs aside and
// `switch_in()` then puts the preset in place of the one drawing;
// `discard()` frees what the steps made for a change that will not switch in.
export function preset_change(renderer, steps, switch_in, discard = () => {}) {
  const run = change_runners.get(renderer);
  if (run) {
    run(steps, switch_in, discard);
    return;
  }
  for (const step of steps) step();
  switch_in();
}
