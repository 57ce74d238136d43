// The visual presets drawn in a worker (visuals-worker.js), where the page
// can: WebKit waits for the GL driver on the thread that shows or reads a
// WebGL canvas, and on software drawing a preset whose cost sits in one small
// tile held the whole player for minutes. Here the page hands the player a
// stand-in visualizer: it keeps the sound's analysers, asks the worker for
// one frame at a time with their bytes, and shows each picture the worker
// answers on the visuals window's canvas. The page never reads the worker's
// canvas, so it never waits for a frame.
//
// The frame budget still sets the drawing size and the frame rate. A preset
// whose frames stay too slow at the smallest size is left for another
// (`on_heavy`), unless the user picked it; one whose frame has not come back
// after a second is left at once. A worker that answers nothing for several
// seconds is ended, a new one draws on a fresh canvas, and the preset it was
// stuck in is not taken again on this machine (`remember_held`).
//
// On software drawing in the program the worker is the hidden visuals page's
// (host-link.js), whose end ends its frame too: there a preset's first
// frames that run long are ended rather than waited out.

import { set_drawing_in_software } from '../frames/page-frames.js';
import { budget_start, is_software_renderer, make_frame_budget } from './frame-budget.js';
import { drawn_in_software } from './software-visuals.js';
import { LONG_CALL_MS, make_heavy_judge } from './heavy-presets.js';
import { BUDGET_DEFAULTS, PICTURE_BUILT_MS, SLOW_SETUP_MS } from './visuals-budget.js';
import { predicted_frame_ms } from './cost-probe.js';
import { make_host_link } from './host-link.js';

// The visualizer's own sound buffers: time-domain bytes of the mix and of
// each channel, from analysers of its FFT size.
const SAMPLES = 1024;
// A frame not back after this long is a preset drawing too slowly for
// anyone to watch: it is left.
const LONG_FRAME_MS = LONG_CALL_MS;
// A worker that answers nothing for this long is stuck in a frame: it is
// ended and a new one takes its place.
const STUCK_MS = 5000;
// A preset load compiles its programs (seconds on a busy software renderer);
// one that takes this long is given up with its worker.
const STUCK_LOAD_MS = 30000;
// A worker still drawing a preset's first frames after this long is in a
// frame that may take minutes.
const PROBE_STAND_IN_MS = 10000;
// A preset asked for behind a frame, or first frames, that have run this
// long does not wait for them, where ending the worker ends them.
const OVERTAKEN_MS = 2000;
// A picture left standing this long while a preset loads or draws is a dead
// one: Code Rain stands in until the next picture.
const STILL_MS = 3000;
// How long the page waits for a new worker to tell whether it can draw, and
// how long before another is tried when one cannot. A worker that did not
// answer at all may be a hidden visuals page starting on a loaded machine:
// the next is given twice as long, up to `LONGEST_ANSWER_MS`.
const ANSWER_MS = 10000;
const LONGEST_ANSWER_MS = 60000;
const RETRY_MS = 5000;
// The hidden visuals page is a web process of its own (a few hundred MB):
// visuals asked for no frame this long (their window closed, the player
// paused or under Code Rain) end it, and it starts again when they draw.
const REST_END_MS = 60000;

const make_module_worker = (url) => new Worker(url, { type: 'module' });
// On software drawing in the program the presets draw in its hidden visuals
// page, whose end ends the GL driver's work with it (host-link.js).
export const draws_in_host = () => drawn_in_software() && globalThis.__vel != null;
const make_drawing_worker = (url) => (draws_in_host() ? make_host_link() : make_module_worker(url));

// A worker from `url` once it has told whether it can draw; null when it
// cannot or does not answer in time (then `silent()` is told).
export function start_visuals_worker(url, { make_worker = make_drawing_worker, wait_ms = ANSWER_MS, silent = () => {} } = {}) {
  return new Promise((resolve) => {
    let worker;
    try {
      worker = make_worker(url);
    } catch {
      resolve(null);
      return;
    }
    const answer = (can) => {
      clearTimeout(timer);
      worker.onmessage = null;
      worker.onerror = null;
      if (!can) worker.terminate();
      resolve(can ? worker : null);
    };
    const timer = setTimeout(() => {
      silent();
      answer(false);
    }, wait_ms);
    worker.onmessage = ({ data }) => answer(data?.type === 'can-draw' && data.answer === true);
    worker.onerror = () => answer(false);
  });
}

// Reads the sound of `node` as the visualizer would: answers the bytes of
// one frame.
function sound_taps(node) {
  const context = node.context;
  const analyser = () => Object.assign(context.createAnalyser(), { fftSize: SAMPLES, smoothingTimeConstant: 0 });
  const [mix, left, right] = [analyser(), analyser(), analyser()];
  const splitter = context.createChannelSplitter(2);
  node.connect(mix);
  node.connect(splitter);
  splitter.connect(left, 0);
  splitter.connect(right, 1);
  const read = (a) => {
    const bytes = new Uint8Array(SAMPLES);
    a.getByteTimeDomainData(bytes);
    return bytes;
  };
  return () => ({ timeByteArray: read(mix), timeByteArrayL: read(left), timeByteArrayR: read(right) });
}

const silence = () => {
  const quiet = () => new Uint8Array(SAMPLES).fill(128);
  return { timeByteArray: quiet(), timeByteArrayL: quiet(), timeByteArrayR: quiet() };
};

let checked = null;
let first_silent = false;
// The worker the build names (build.mjs), started once to learn whether the
// presets can draw in a worker here; answers it, or null.
export const first_visuals_worker = () => (checked ??= start_visuals_worker(globalThis.__VEL_VISUALS_WORKER__, {
  silent: () => { first_silent = true; },
}));
// Whether that first worker gave no answer at all, rather than that it
// cannot draw.
export const first_visuals_worker_silent = () => first_silent;
export const next_visuals_worker = (wait_ms) => start_visuals_worker(globalThis.__VEL_VISUALS_WORKER__, { wait_ms });
// Whether the presets draw away from the page, as start-up needs to know.
// The hidden visuals page is a process of its own: it starts only once the
// visuals need it, and where it cannot draw the page draws them itself.
export const presets_draw_aside = () =>
  (draws_in_host() ? Promise.resolve(true) : first_visuals_worker().then((worker) => worker != null));

const scaled = (n, scale) => Math.max(1, Math.round(n * scale));

// The player's butterchurn, drawing in workers: `first_worker` is one that
// told it can draw (null: none answered in time), `next_worker(wait_ms)`
// makes another (a promise of null when it cannot or is silent that long). The callbacks are those of the page's own budget
// (visuals-budget.js); `ends_work` tells that ending a worker ends the
// drawing it is in (the hidden visuals page's).
export function worker_butterchurn(first_worker, next_worker, options = {}) {
  const {
    held_here, remember_held, remember_slow, picked, on_heavy, on_note, resting, now, later, wake, on_blank,
    ends_work = draws_in_host(),
  } = { ...BUDGET_DEFAULTS, ...options };
  let kept = null;
  let spare = first_worker;

  function make(audio_context, first_canvas, opts) {
    let screen = null;
    let asked = { width: opts.width ?? first_canvas.width, height: opts.height ?? first_canvas.height };
    let worker = null;
    let budget = null;
    let drawn_scale = 1;
    // Until the worker tells its renderer, it is taken for software.
    let software = true;
    let read_sound = silence;
    let sound_node = null;
    // `preset` draws; `coming` is the latest load asked for, until the worker
    // has switched it in (an older one never switches in).
    let load_ids = 0;
    let preset = null;
    let coming = null;
    // The loads asked for by number, until the worker switches one in, and
    // the preset whose first drawing (its cost probed) the worker began last.
    const asked_loads = new Map();
    let probing = null;
    let probing_since = 0;
    let in_flight = null;
    let leaving = null;
    let loaded_at = 0;
    let shown_anew = false;
    let title = null;
    // The preset a new worker starts with.
    let replay = null;
    // When a frame was last asked for, and whether the worker was ended for
    // want of them (`REST_END_MS`).
    let asked_at = now();
    let rested = false;
    let rest_watched = false;
    // Whether the canvas shown lacks a picture of the preset drawing: a
    // window shown while nothing plays gets one all the same. A preset's
    // first frames build its picture up from black, so it is owed until a
    // frame begun a while after the debt came back.
    let owed_since = now();
    // When the latest picture came (or the visualizer was made).
    let pictured_at = now();
    const owes_picture = () => owed_since != null;
    const owe_picture = () => {
      owed_since = now();
      wake();
    };
    const { slow, judge } = make_heavy_judge({ remember_slow, picked, on_heavy, on_note });

    const show_on = (canvas) => {
      screen = canvas.getContext?.('bitmaprenderer') ?? null;
    };
    const post = (message, transfer) => worker?.postMessage(message, transfer);
    const size_at = (scale) => ({ width: scaled(asked.width, scale), height: scaled(asked.height, scale) });
    const size_now = () => size_at(drawn_scale);
    const send_size = () => {
      drawn_scale = budget.scale;
      post({ type: 'size', ...size_now() });
    };
    // A preset's cost is probed on software drawing only: the probe's small
    // sizes blur the picture the preset blends from, and a graphics card
    // draws any preset's frame in good time. The probe measures again a cost
    // too high for the smallest drawing size.
    const send_load = (load) => post({
      type: 'load',
      id: load.id,
      preset: load.preset,
      blend: load.blend,
      probe: software ? { smallest: size_at(budget?.min_scale ?? 1), limit_ms: LONG_FRAME_MS } : null,
    });

    const messages = {
      ready({ renderer, setup_ms }) {
        software = setup_ms > SLOW_SETUP_MS || is_software_renderer(renderer) || drawn_in_software();
        set_drawing_in_software(software);
        const start = budget_start(software);
        budget ??= make_frame_budget(start);
        owe_picture();
        on_note(`drawn in a worker, set up in ${setup_ms.toFixed(0)} ms on "${renderer}"; `
          + `starts at ${Math.round(budget.scale * 100)} % of its size and ${start.max_fps} frames a second`);
        send_size();
      },
      drawing({ id }) {
        probing = asked_loads.get(id) ?? null;
        probing_since = now();
      },
      loaded({ id, ms, cost, threads }) {
        const loaded = asked_loads.get(id);
        worker_answered(id);
        if (coming?.id !== id) {
          if (cost && budget && loaded) judge_cost(loaded, cost, threads);
          return;
        }
        preset = coming.preset;
        coming = null;
        loaded_at = now();
        budget?.restart();
        owe_picture();
        if (ms > LONG_CALL_MS) on_note(`loading a preset took ${ms.toFixed(0)} ms`, preset);
        if (cost && budget && judge_cost(preset, cost, threads)) {
          leaving = preset;
          stand_in('the preset chosen draws too slowly here');
          on_heavy(preset, 'costly');
        }
      },
      'load-failed'({ id, error }) {
        worker_answered(id);
        if (coming?.id !== id) return;
        on_note(`could not load a preset: ${error}`, coming.preset);
        coming = null;
        if (preset && preset === leaving && !on_heavy(preset, 'held')) leaving = null;
      },
      frame({ picture }) {
        const frame = in_flight;
        in_flight = null;
        if (screen) {
          screen.transferFromImageBitmap(picture);
          if (frame && frame.start - owed_since >= PICTURE_BUILT_MS) owed_since = null;
        } else picture.close();
        pictured_at = now();
        stand_in(null);
        if (frame) frame_drawn(frame, now());
      },
      note({ text }) {
        on_note(text);
      },
      failed({ error }) {
        on_note(`the visuals worker failed: ${error}`);
      },
    };

    // A frame of `drawn` asked for at `start` came back at `end`.
    const frame_drawn = ({ preset: drawn, start }, end) => {
      budget.drew(start, end);
      if (drawn && drawn === preset) judge(budget, drawn, { start, end, loaded_at, replaced: coming != null, leaving: drawn === leaving });
    };

    // A preset whose frame would take too long here even at the smallest
    // size is never drawn: it is left, and counts as a stall.
    // A preset overtaken while its cost was probed is judged all the same,
    // for the next time it is asked for. Answers whether it is too costly.
    const judge_cost = (judged, cost, threads) => {
      const smallest = size_at(budget.min_scale);
      const ms = predicted_frame_ms(cost, smallest.width, smallest.height, threads);
      if (ms <= LONG_FRAME_MS) return false;
      on_note(`a preset would take about ${ms.toFixed(0)} ms a frame here (${cost.small_ms.toFixed(0)} ms at 4 x 4 pixels, `
        + `${(cost.px_ms * 1000).toFixed(0)} µs a pixel more); it is not drawn`, judged);
      slow(judged);
      remember_held(judged);
      return true;
    };

    // The frame in flight has not come back for long: its preset is left;
    // a worker stuck in it is replaced, and the preset is not taken again on
    // this machine.
    const follow_flight = (t) => {
      const waited = t - in_flight.start;
      const drawn = in_flight.preset;
      if (waited > LONG_FRAME_MS && !in_flight.told && drawn) {
        in_flight.told = true;
        on_note(`a frame has not come back after ${waited.toFixed(0)} ms`, drawn);
        slow(drawn);
        if (coming || on_heavy(drawn, 'stalled')) leaving = drawn;
      }
      if (waited <= (ends_work && coming ? OVERTAKEN_MS : STUCK_MS)) return;
      if (drawn) remember_held(drawn);
      restart('a frame', 'a preset\'s frame took too long');
    };

    // While no preset can draw, something else stands in for the picture
    // (`on_blank` with the reason), until a picture comes again.
    let blank = null;
    const stand_in = (why) => {
      if (why === blank) return;
      blank = why;
      if (why) on_note(`Code Rain stands in for the presets: ${why}`);
      on_blank(why);
    };

    // Ends the worker and starts a new one, on a fresh canvas, with the
    // latest preset asked for (not one being left).
    const restart = (why, blank_why) => {
      on_note(`the visuals worker stopped answering in ${why}; a new one takes its place`);
      stand_in(blank_why);
      drop_worker();
      start_next();
    };

    const drop_worker = () => {
      worker.terminate();
      worker = null;
      in_flight = null;
      asked_loads.clear();
      probing = null;
      replay = coming ?? (preset && preset !== leaving ? { preset, blend: 0 } : null);
      coming = null;
      preset = null;
    };

    // Where ending the worker ends its process, a worker asked for no frame
    // for `REST_END_MS` is ended until frames are wanted again.
    const watch_rest = (wait_ms = REST_END_MS) => {
      if (!ends_work || rest_watched) return;
      rest_watched = true;
      later(() => {
        rest_watched = false;
        if (!worker) return;
        const idle = now() - asked_at;
        if (idle < REST_END_MS) {
          watch_rest(REST_END_MS - idle);
          return;
        }
        on_note('the visuals rest; their page is ended until they draw again');
        drop_worker();
        rested = true;
      }, wait_ms);
    };
    const wake_from_rest = () => {
      rested = false;
      // The picture shown stays until the new worker draws; it is not a
      // dead one yet.
      pictured_at = now();
      start_next();
    };

    const start = (next) => {
      worker = next;
      worker.onmessage = ({ data }) => messages[data?.type]?.(data);
      worker.onerror = (e) => on_note(`the visuals worker failed: ${e.message ?? e}`);
      post({ type: 'create', ...size_now(), sample_rate: audio_context?.sampleRate ?? 44100, opts });
      if (title != null) post({ type: 'title', text: title });
      // What was asked for while no worker drew.
      const load = coming ?? replay;
      replay = null;
      if (load) ask_load(load.preset, load.blend);
      asked_at = now();
      watch_rest();
    };

    // WebKit gives WebGL to one worker at a time, and a worker ended in the
    // middle of a frame keeps it until the driver has drawn that frame: a
    // new worker is tried until one can draw.
    let told_waiting = false;
    let answer_ms = ANSWER_MS;
    const start_next = () => next_worker(answer_ms).then((next) => {
      if (next) {
        told_waiting = false;
        answer_ms = ANSWER_MS;
        start(next);
        return;
      }
      if (!told_waiting) on_note('no visuals worker can draw yet; another is tried every few seconds');
      told_waiting = true;
      stand_in('the visuals are still starting');
      answer_ms = Math.min(answer_ms * 2, LONGEST_ANSWER_MS);
      later(start_next, RETRY_MS);
    });

    // The preset whose first frames ran long is not drawn again this run
    // and counts as a stall; the worker is ended with its work, and another
    // preset takes its place unless a newer one was asked for.
    const give_up_first_frames = () => {
      const given_up = probing;
      on_note(`a preset's first frames ran over ${PROBE_STAND_IN_MS} ms; they are ended`, given_up);
      slow(given_up);
      remember_held(given_up);
      if (coming.preset === given_up) coming = null;
      restart('a preset\'s first frames', 'a preset took too long to draw');
      if (!coming) on_heavy(given_up, 'stalled');
    };

    // First frames that hold up a newer preset are ended with the worker,
    // the preset they were of counted slow; the new worker draws the newer.
    const leave_first_frames = () => {
      on_note(`a preset's first frames ran over ${OVERTAKEN_MS} ms with another preset asked for; they are ended`, probing);
      slow(probing);
      restart('a preset\'s first frames', 'a preset took too long to draw');
    };

    // A load waits for the worker to answer the loads before it: a load is
    // stuck from the time the oldest load not answered was asked for.
    const ask_load = (next, blend_time) => {
      // A blend draws the preset left too.
      const blend = preset && preset === leaving ? 0 : blend_time;
      coming = { id: ++load_ids, preset: next, blend, at: coming?.at ?? now() };
      asked_loads.set(coming.id, next);
      send_load(coming);
    };
    const worker_answered = (id) => {
      for (const asked of asked_loads.keys()) if (asked <= id) asked_loads.delete(asked);
      probing = null;
      if (coming) coming.at = now();
    };

    const visualizer = {
      // A visuals window shown anew connects the same sound again.
      connectAudio(node) {
        if (!node?.context || node === sound_node) return;
        sound_node = node;
        read_sound = sound_taps(node);
      },
      setRendererSize(width, height) {
        const before = asked;
        asked = { width, height };
        if (!budget) return;
        // A frame costs what it draws: a canvas grown to the full screen
        // draws at a size of about as many pixels as before.
        if (width * height > 0 && before.width * before.height > 0) {
          budget.scale_by(Math.sqrt((before.width * before.height) / (width * height)));
        }
        send_size();
        if (width !== before.width || height !== before.height) owe_picture();
      },
      loadPreset(next, blend_time) {
        // A visuals window shown anew asks again for the preset it shows.
        const again = shown_anew && next === (coming?.preset ?? preset);
        shown_anew = false;
        if (again || !next) return undefined;
        if (held_here(next) && on_heavy(next, 'held')) return undefined;
        ask_load(next, blend_time);
        return undefined;
      },
      launchSongTitleAnim(text) {
        title = text;
        post({ type: 'title', text });
      },
      // Frames are wanted while nothing plays until the canvas holds a
      // picture, and a frame or a load on its way is followed.
      wantsFrames: () => (worker != null || rested) && !resting() && (owes_picture() || in_flight != null || coming != null),
      render() {
        const t = now();
        asked_at = t;
        if (rested) wake_from_rest();
        if (!worker) return;
        if ((coming || in_flight) && !resting() && t - pictured_at > STILL_MS) stand_in('a preset takes long to draw');
        if (in_flight) {
          follow_flight(t);
          return;
        }
        // A preset's first frames (its cost probed) that take long may take
        // minutes: they are ended where ending the worker ends them, else
        // Code Rain stands in meanwhile.
        if (coming && probing && t - probing_since > PROBE_STAND_IN_MS) {
          if (ends_work) {
            give_up_first_frames();
            return;
          }
          stand_in('a preset takes long to draw');
        }
        if (ends_work && coming && probing && probing !== coming.preset && t - probing_since > OVERTAKEN_MS) {
          leave_first_frames();
          return;
        }
        // A worker drawing a preset's first frames (its cost probed) is left
        // to finish them: ending it would not end that work, which keeps
        // WebGL from any other worker until it is done, and the end of a
        // worker whose frame is still being drawn holds the page.
        if (coming && !probing && t - coming.at > STUCK_LOAD_MS) {
          const load = coming;
          coming = null;
          on_note('a preset took too long to load', load.preset);
          slow(load.preset);
          restart('a preset load', 'a preset took too long to load');
          return;
        }
        // A frame waits for a load on its way: it would be drawn after it.
        if (!budget || coming || !preset || preset === leaving || resting() || !budget.due(t)) return;
        if (budget.scale !== drawn_scale) send_size();
        const sound = read_sound();
        in_flight = { preset, start: t, told: false };
        post({ type: 'frame', levels: sound }, [sound.timeByteArray.buffer, sound.timeByteArrayL.buffer, sound.timeByteArrayR.buffer]);
      },
    };

    show_on(first_canvas);
    if (spare) start(spare);
    else {
      // The first worker gave no answer in time: another is started, and
      // the picture is not left black meanwhile.
      stand_in('the visuals are still starting');
      start_next();
    }
    spare = null;
    return {
      visualizer,
      // The kept visualizer shown on the canvas of a visuals window shown anew.
      take_canvas(canvas, next_opts) {
        show_on(canvas);
        shown_anew = true;
        owe_picture();
        visualizer.setRendererSize(next_opts.width ?? canvas.width, next_opts.height ?? canvas.height);
      },
      takes: (context) => context === audio_context,
      end: () => worker?.terminate(),
    };
  }

  return {
    createVisualizer(audio_context, canvas, opts = {}) {
      if (kept?.takes(audio_context)) kept.take_canvas(canvas, opts);
      else {
        kept?.end();
        kept = make(audio_context, canvas, opts);
      }
      return kept.visualizer;
    },
  };
}
