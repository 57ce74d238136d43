// The visualizer the player drives, kept within the page's frame budget
// (frame-budget.js). The player calls `render` on every animation frame and
// `setRendererSize` with its window's size; this wrapper draws only the frames
// that are due, at the size the budget allows, and the visualizer's picture is
// stretched over the full canvas. Each frame is drawn aside (frame-aside.js):
// the page goes on while the GL driver draws it, and its picture is shown
// once drawn. A preset whose frames stay long at the smallest size is left
// for another (`on_heavy`), unless the user picked it (`picked`): that one
// stays, drawn small, until the player's next change. One whose frame held
// the page for over a second is left at once, its frames no longer drawn,
// and is not taken again on this machine (`held_here`). The visualizer's own
// set-up (its programs, its noise
// textures) runs one piece per task after it is created (setup-steps.js);
// until all are done, its frames are not drawn and the preset and size asked
// for wait. A preset change compiles the new preset's programs the same way,
// one per task, the old preset drawing until the new one switches in. The
// visualizer is made once per audio context: the player makes another each
// time its visuals window is shown anew (reopened, desktop mode, the
// screensaver), and that one takes the kept visualizer, its GL context and
// its compiled programs, onto the new canvas.

import { set_drawing_in_software } from '../frames/page-frames.js';
import { make_frame_aside } from './frame-aside.js';
import { budget_start, is_software_renderer, make_frame_budget } from './frame-budget.js';
import { LONG_CALL_MS, make_heavy_judge } from './heavy-presets.js';
import { collect_setup_steps, run_preset_changes_with, run_steps } from './setup-steps.js';
import { gl_renderer_name } from './gl-renderer.js';

// Setting the visualizer up compiles its shaders; one that took this long
// draws on a software renderer, or on one as slow, whatever its name (on a
// quiet machine the software renderer sets up in about a second).
export const SLOW_SETUP_MS = 500;

// A preset load (with the page's part of its first frame) longer than this
// holds the page.
const SLOW_LOAD_MS = 500;

// How soon the driver is first asked again whether the frame in flight is
// drawn; later asks come at an eighth of the time waited so far, so a long
// frame is measured within an eighth of its length.
const FLIGHT_POLL_MS = 4;
const FLIGHT_POLL_PART = 1 / 8;

const scaled = (n, scale) => Math.max(1, Math.round(n * scale));

// A preset's picture builds up from black over its first frames: a window or
// a preset shown while nothing plays is drawn for this long.
export const PICTURE_BUILT_MS = 1000;

// What a budget is told and asks when its user says nothing.
export const BUDGET_DEFAULTS = {
  renderer: (visualizer) => gl_renderer_name(visualizer.gl),
  held_here: () => false,
  remember_held: () => {},
  remember_slow: () => {},
  picked: () => false,
  on_heavy: () => {},
  on_note: () => {},
  resting: () => false,
  now: () => performance.now(),
  later: (f, rest_ms = 0) => setTimeout(f, rest_ms),
  wake: () => {},
  on_blank: () => {},
};

// Wraps butterchurn's `createVisualizer`. `renderer(visualizer)` answers
// the name of its GL renderer (butterchurn keeps its context as `gl`);
// `held_here(preset)` tells a preset whose frame held the page on this
// machine before, and `remember_held(preset)` is told of a new one;
// `remember_slow(preset)` of one whose frames ran long at the smallest size
// or whose load held the page; `picked(preset)` tells a preset the user
// picked; `on_heavy(preset, why)` is told of a preset to leave ("slow"
// frames, a frame that "held" the page) and answers whether another one
// takes its place; `on_note(text)` is told how the visualizer starts and of
// calls that held the page; `resting()` tells when no frame is drawn; `now`
// is the clock; `later(f, rest_ms)` runs f in a later task, at least
// `rest_ms` later; `wake()` tells the page's frame clock that the
// visualizer wants frames again (`wantsFrames`); `on_blank(why)` is told
// when no preset can draw (why, a short text) and again, with null, when
// they draw again.
export function budgeted_butterchurn(butterchurn, options = {}) {
  const {
    renderer, held_here, remember_held, remember_slow, picked, on_heavy, on_note, resting, now, later, wake,
  } = { ...BUDGET_DEFAULTS, ...options };
  // The visualizer made, and how it takes a new canvas.
  let kept = null;
  // Makes the visualizer, answers it and how it takes a new canvas.
  const maker = {
    make(audio_context, first_canvas, opts) {
      let canvas = first_canvas;
      let asked = { width: opts.width ?? canvas.width, height: opts.height ?? canvas.height };
      const created = asked;
      const setup_start = now();
      const { made: inner, steps } = collect_setup_steps(() => butterchurn.createVisualizer(audio_context, canvas, opts));
      const made_ms = now() - setup_start;
      // Set when the visualizer's set-up steps are all done.
      let budget = null;
      let set_up_failed = false;
      // The latest preset asked for before then: [preset, blend_time, resolve].
      let waiting_load = null;
      let drawn_scale = 1;
      const { slow, judge } = make_heavy_judge({ remember_slow, picked, on_heavy, on_note });
      let preset = null;
      // The latest preset asked for; it becomes `preset` once switched in.
      let loading = null;
      // The preset whose programs are being compiled to switch in.
      let coming = null;
      // A preset being left for holding the page: its frames are not drawn.
      let leaving = null;
      let shown_anew = false;
      let load_cost = null;
      let loaded_at = 0;
      let output = canvas.getContext?.('2d') ?? null;
      // The visualizer's own frames are drawn aside; a stand-in without a
      // renderer of its own draws and shows its frames at once.
      const aside = inner.renderer ? make_frame_aside(inner.gl) : null;
      // The frame the driver is drawing: { preset, start, page_ms }.
      let in_flight = null;
      // Whether a frame drawn aside has been shown: the visualizer's own
      // canvas then holds a picture.
      let pictured = false;
      // Since when the canvas shown lacks a picture of the preset drawing: a
      // window shown while nothing plays gets one all the same.
      let owed_since = now();
      const owe_picture = () => {
        owed_since = now();
        wake();
      };
      const paid_by = (frame_start) => {
        if (frame_start - owed_since >= PICTURE_BUILT_MS) owed_since = null;
      };
      // A size the player asked for while a frame was in flight: resizing
      // the drawing would wait for that frame.
      let size_waiting = null;
      let told_failure = false;

      // The visualizer draws into a new texture at each new size and never
      // deletes the one it leaves, so every change of size (the budget's,
      // the window's) would keep a picture's worth of memory for good.
      const apply_size = (size_opts) => {
        drawn_scale = budget.scale;
        const renderer = inner.renderer;
        const left = renderer?.targetTexture;
        inner.setRendererSize(scaled(asked.width, drawn_scale), scaled(asked.height, drawn_scale), size_opts);
        if (left && renderer.targetTexture !== left) renderer.gl?.deleteTexture(left);
      };
      // The picture is copied to the canvas at the size it was drawn at; the
      // canvas's transform stretches it over the whole canvas. A resize of
      // the canvas resets the transform, so it is set before every copy.
      const stretch = () => {
        if (!output) return;
        const size = inner.internalCanvas ?? { width: scaled(asked.width, drawn_scale), height: scaled(asked.height, drawn_scale) };
        output.setTransform(canvas.width / size.width, 0, 0, canvas.height / size.height, 0, 0);
      };
      // A preset whose code fails on odd sound data (a value out of range in
      // its compiled equations) skips that frame instead of failing the page
      // on every frame; the first failure is told once.
      const drew = (draw) => {
        try {
          draw();
          return true;
        } catch (e) {
          if (!told_failure) console.warn('a visual preset failed to draw a frame:', e);
          told_failure = true;
          return false;
        }
      };
      const poll_ms = () => Math.max(FLIGHT_POLL_MS, (now() - in_flight.start) * FLIGHT_POLL_PART);
      // Asks the driver until the frame in flight is drawn, and shows it.
      const follow_frame = () => {
        if (in_flight && !finish_frame()) later(follow_frame, poll_ms());
      };
      // The frame in flight, once drawn, is shown; answers whether the
      // visualizer is free for the next.
      const finish_frame = () => {
        if (!aside.drawn()) return false;
        const frame = in_flight;
        in_flight = null;
        const t = now();
        if (output) {
          stretch();
          output.drawImage(inner.internalCanvas, 0, 0);
        }
        pictured = true;
        if (output) paid_by(frame.start);
        const end = now();
        frame_drawn(frame.preset, frame.start, end, frame.page_ms + end - t);
        return true;
      };

      const inner_render = inner.render.bind(inner);
      const inner_load = inner.loadPreset.bind(inner);
      const own = {
        // Frames are wanted while nothing plays until the canvas holds a picture.
        wantsFrames: () => owed_since != null && budget != null && !resting(),
        setRendererSize(width, height, size_opts) {
          const before = asked;
          asked = { width, height };
          if (!budget) return;
          // A frame costs what it draws: a canvas grown to the full screen
          // draws at a size of about as many pixels as before, and the
          // budget goes on from there.
          if (width * height > 0 && before.width * before.height > 0) {
            budget.scale_by(Math.sqrt((before.width * before.height) / (width * height)));
          }
          if (in_flight) size_waiting = size_opts ?? {};
          else apply_size(size_opts);
        },
        loadPreset(next, blend_time) {
          if (!budget) {
            waiting_load?.[2]();
            return new Promise((resolve) => {
              waiting_load = [next, blend_time, resolve];
            });
          }
          // A visuals window shown anew asks again for the preset it shows.
          const again = shown_anew && next === loading;
          shown_anew = false;
          if (again) return undefined;
          if (next && held_here(next) && on_heavy(next, 'held')) return undefined;
          loading = next;
          const t = now();
          const out = inner_load(next, blend_time);
          if (!changes_in_steps) switched_in(next, now() - t);
          // A preset whose equations do not compile never reaches the renderer.
          out?.catch?.((e) => {
            on_note(`could not load a preset: ${e}`, next);
            if (loading === next) latest_lost();
          });
          return out;
        },
        render(...args) {
          if (in_flight && !finish_frame()) return undefined;
          const t = now();
          if (!budget?.due(t) || (preset && preset === leaving) || resting()) return undefined;
          if (budget.scale !== drawn_scale || size_waiting) {
            apply_size(size_waiting ?? undefined);
            size_waiting = null;
          }
          const drawing = preset;
          if (aside) {
            if (!drew(() => inner.renderer.render(...args))) return undefined;
            aside.hand_over();
            in_flight = { preset: drawing, start: t, page_ms: now() - t };
            later(follow_frame, FLIGHT_POLL_MS);
            return undefined;
          }
          stretch();
          if (drew(() => inner_render(...args))) paid_by(t);
          const end = now();
          frame_drawn(drawing, t, end, end - t);
          return undefined;
        },
      };

      // A frame of `drawn` ran from `start` to `end`, the page's thread taking
      // `page_ms` of that.
      const frame_drawn = (drawn, start, end, page_ms) => {
        budget.drew(start, end);
        // A frame begun before a preset switched in says nothing of the new one.
        if (!drawn || drawn !== preset) return;
        // While another preset is on its way in, a heavy one is not left for
        // a third: that would drop the change asked for (the user's pick, the
        // player's next) and compile yet another.
        const replaced = loading !== drawn;
        if (page_ms > LONG_CALL_MS) {
          on_note(`a frame held the page for ${page_ms.toFixed(0)} ms`, drawn);
          slow(drawn);
          remember_held(drawn);
          if (replaced || on_heavy(drawn, 'held')) leaving = drawn;
        }
        // A preset's shaders are compiled as it loads and as its first frame
        // draws; one whose load held the page that long is slow here.
        if (load_cost != null) {
          if (load_cost + page_ms > SLOW_LOAD_MS) slow(drawn);
          load_cost = null;
        }
        judge(budget, drawn, { start, end, loaded_at, replaced, leaving: drawn === leaving });
      };

      // The latest preset asked for will not switch in: the one on its way,
      // else the one drawing, stays; one left for holding the page still
      // needs another in its place.
      const latest_lost = () => {
        loading = coming ?? preset;
        if (loading === preset && preset && preset === leaving && !on_heavy(preset, 'held')) leaving = null;
      };

      // `next` draws from now on; setting it up held the page for `hold_ms`
      // at most.
      const switched_in = (next, hold_ms) => {
        preset = next;
        budget.restart();
        loaded_at = now();
        owe_picture();
        load_cost = hold_ms;
        if (hold_ms > LONG_CALL_MS) on_note(`loading a preset held the page for ${hold_ms.toFixed(0)} ms`, next);
      };
      // Runs f in a later task, at least `rest_ms` later, once no frame is in
      // flight: the driver takes a new preset's drawing calls only after the
      // frames before, and a call it cannot queue waits on the page's thread.
      const later_when_drawn = (f, rest_ms = 0) => later(() => {
        if (in_flight && !finish_frame()) later_when_drawn(f, poll_ms());
        else f();
      }, rest_ms);
      // The visualizer's preset changes, one step per task; a change asked
      // for while another is still compiling drops the older one.
      const changes_in_steps = inner.renderer != null;
      let change = 0;
      if (changes_in_steps) {
        run_preset_changes_with(inner.renderer, (change_steps, switch_in, discard) => {
          const mine = ++change;
          const next = loading;
          coming = next;
          run_steps(change_steps, {
            done: (longest_ms) => {
              coming = null;
              const t = now();
              switch_in();
              switched_in(next, Math.max(longest_ms, now() - t));
            },
            failed: (e) => {
              discard();
              on_note(`could not load a preset: ${e}`, next);
              if (mine === change) coming = null;
              if (loading === next) latest_lost();
            },
            dropped: () => {
              if (mine === change) return false;
              discard();
              return true;
            },
            later: later_when_drawn,
            now,
          });
        });
      }

      const ready = (longest_ms, steps_ms) => {
        const setup_ms = made_ms + steps_ms;
        const name = renderer(inner);
        const software = setup_ms > SLOW_SETUP_MS || is_software_renderer(name);
        set_drawing_in_software(software);
        const start = budget_start(software);
        budget = make_frame_budget(start);
        wake();
        on_note(`set up in ${setup_ms.toFixed(0)} ms (created in ${made_ms.toFixed(0)} ms, then ${steps.length} steps, `
          + `the longest ${longest_ms.toFixed(0)} ms) `
          + `on "${name}"; starts at ${Math.round(start.scale * 100)} % of its size and ${start.max_fps} frames a second`);
        if (budget.scale !== drawn_scale || asked !== created) apply_size();
        if (waiting_load) {
          const [next, blend_time, resolve] = waiting_load;
          waiting_load = null;
          resolve(own.loadPreset(next, blend_time));
        }
      };
      // Without steps (a stand-in visualizer) it is ready at once.
      if (steps.length === 0) ready(0, 0);
      else {
        run_steps(steps, {
          done: ready,
          // Its frames stay undrawn, as the player's without WebGL.
          failed: (e) => {
            set_up_failed = true;
            on_note(`could not set up: ${e}`);
            waiting_load?.[2]();
          },
          later,
          now,
        });
      }

      // The kept visualizer drawn on the canvas of a visuals window shown anew.
      const take_canvas = (next_canvas, next_opts) => {
        canvas = next_canvas;
        shown_anew = true;
        inner.setCanvas?.(canvas);
        output = canvas.getContext?.('2d') ?? null;
        // The new canvas starts with the last picture drawn, not black until
        // the next frame (on a busy machine many seconds away). A frame in
        // flight shows once drawn: copying its picture now would wait for it.
        if (pictured && !in_flight && output) {
          stretch();
          output.drawImage(inner.internalCanvas, 0, 0);
        } else owe_picture();
        own.setRendererSize(next_opts.width ?? canvas.width, next_opts.height ?? canvas.height);
      };

      // Everything else the player calls goes to the visualizer itself.
      const visualizer = new Proxy(inner, {
        get(target, key) {
          if (Object.hasOwn(own, key)) return own[key];
          const value = target[key];
          return typeof value === 'function' ? value.bind(target) : value;
        },
      });
      return {
        visualizer,
        take_canvas,
        // A visualizer that could not set up is not kept: the next window tries anew.
        takes: (context) => context === audio_context && !set_up_failed,
      };
    },
  };

  return {
    createVisualizer(audio_context, canvas, opts = {}) {
      if (kept?.takes(audio_context)) kept.take_canvas(canvas, opts);
      else kept = maker.make(audio_context, canvas, opts);
      return kept.visualizer;
    },
  };
}
