// The visualizer and its presets are half of the player's code, and setting
// the visualizer up (a WebGL context drawn in software) takes longer than the
// rest of the player's start. So the player is created with both held back:
// they load once the page has handed over to the main window (`release`) and
// the visuals window is open then, showing the presets, or later when the
// user first opens it or chooses the presets. A start with the visuals
// window closed, or on Code Rain, never loads them.

import { DRAWING_CONTEXT_STEPS } from './drawing-context.js';

// `load_code()` answers the visuals module ({ butterchurn, base_presets });
// `load_presets()` answers the page's own preset list, or null for the
// base presets of that module. The `prepare` steps make the visualizer's
// drawing context ahead of the code, each in a task of its own (`later`).
export function make_visuals_gate({
  load_code, load_presets, prepare = DRAWING_CONTEXT_STEPS, later = (f) => setTimeout(f, 0),
}) {
  let open_gate;
  const gate = new Promise((resolve) => {
    open_gate = resolve;
  });
  let code = null;
  const in_a_task = (f) => new Promise((resolve) => later(() => resolve(f())));
  const prepared = () => prepare.reduce((before, step) => before.then(() => in_a_task(step)), Promise.resolve());
  const code_once = () => (code ??= prepared().then(() => in_a_task(load_code)));

  return {
    // What the player asks for when it is created.
    code: () => gate.then(code_once).then((m) => m.butterchurn),
    presets: () => gate.then(async () => (await load_presets()) ?? (await code_once()).base_presets()),
    // Lets the visuals load as soon as the player's visuals window is open
    // and shows the presets (`shows_presets()`, whose changes `follow`
    // reports): Code Rain over the window needs none of them.
    release(store, { shows_presets = () => true, follow = () => {} } = {}) {
      const wanted = () => store.getState().windows?.genWindows?.milkdrop?.open === true && shows_presets();
      let opened = false;
      let stop = () => {};
      const check = () => {
        if (opened || !wanted()) return;
        opened = true;
        stop();
        open_gate();
      };
      check();
      if (opened) return;
      stop = store.subscribe(check);
      follow(check);
    },
  };
}
