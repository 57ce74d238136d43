// The visualizer compiles and links about forty shader programs as it is
// created, each a call that holds the page's thread until the GL driver is
// done (seconds in all when the driver draws in software on a busy machine).
// The patched visualizer (patches/butterchurn.mjs) hands each program's
// compile to `shader_step`: while a set-up is being collected the compile is
// kept for later, to run one per task (`run_steps`), so the page answers
// between programs; at any other time it runs at once.

let collecting = null;

export function shader_step(compile) {
  if (collecting) collecting.push(compile);
  else compile();
}

// Calls `create()` with the compiles it asks for kept back; answers what it
// made and the kept compiles, in order.
export function collect_shader_steps(create) {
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
