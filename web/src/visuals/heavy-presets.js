// Which presets the frame budget leaves, wherever their frames are drawn
// (on the page: visuals-budget.js; in a worker: visuals-in-worker.js). A
// frame over a second is not worth watching: the next is drawn at the
// smallest size, and one as long there is heavy at once, as is a preset whose
// frames stay over the budget at the smallest size. Another preset costs a
// compile of its own, so a heavy preset is left at once only when its frames
// run long, else once it has shown a while; sooner it is only marked, and
// the player's next change of preset moves on. A preset the user picked
// stays, drawn small. After a few presets left in a row the machine is the
// limit, and no more are left until one has shown a while without.

// A frame this long held the page, or is not worth watching.
export const LONG_CALL_MS = 1000;
// A preset shown at least this long (longer than the player shows one before
// its next when it cycles) is left as soon as it proves too heavy.
export const LEAVE_AFTER_MS = 20000;
// Frames this long at the smallest size leave the preset at once.
const LEAVE_NOW_MS = 250;
// Presets left in a row for slow frames before the visualizer stops leaving
// them: when the next one draws as slowly the machine is the limit, and each
// change only adds a compile.
const MAX_SLOW_LEAVES = 2;

// `remember_slow(preset)` is told of a preset marked slow, `picked(preset)`
// tells a preset the user picked, `on_heavy(preset, 'slow')` is told of one
// to leave, `on_note(text, preset)` of a picked one that stays.
export function make_heavy_judge({ remember_slow, picked, on_heavy, on_note }) {
  const slow_presets = new WeakSet();
  let slow_leaves = 0;
  let kept_small = null;
  const slow = (preset) => {
    slow_presets.add(preset);
    remember_slow(preset);
  };
  return {
    slow,
    // A frame of `drawn` ran from `start` to `end` within `budget`; the
    // preset switched in at `loaded_at`; `replaced`: another is on its way
    // in; `leaving`: it is being left already.
    judge(budget, drawn, { start, end, loaded_at, replaced, leaving }) {
      const unwatchable = end - start > LONG_CALL_MS;
      const was_smallest = budget.smallest;
      if (unwatchable) budget.scale_by(0);
      if (!(budget.take_heavy() || (unwatchable && was_smallest)) || leaving) {
        if (!slow_presets.has(drawn) && end - loaded_at >= 2 * LEAVE_AFTER_MS) slow_leaves = 0;
        return;
      }
      slow(drawn);
      const due = unwatchable || budget.cost > LEAVE_NOW_MS || end - loaded_at >= LEAVE_AFTER_MS;
      if (picked(drawn)) {
        if (kept_small !== drawn) {
          kept_small = drawn;
          on_note(`a picked preset draws slowly here; it stays, drawn at ${Math.round(budget.scale * 100)} % of its size`, drawn);
        }
      } else if (due && !replaced && slow_leaves < MAX_SLOW_LEAVES) {
        slow_leaves += 1;
        on_heavy(drawn, 'slow');
      }
    },
  };
}
