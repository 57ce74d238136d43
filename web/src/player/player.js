// Creating the classic-skin player and the few store actions the page sends it.

import Webamp from 'webamp/lazy';
import { diag_line } from '../back-end/bridge.js';
import { BANDS } from '../audio/audio-engine.js';
import { read_formats_of_current_songs } from './song-format.js';
import { make_visuals_gate } from '../visuals/visuals-gate.js';
import { budgeted_butterchurn } from '../visuals/visuals-budget.js';
import {
  draws_in_host, first_visuals_worker, first_visuals_worker_silent, next_visuals_worker, worker_butterchurn,
} from '../visuals/visuals-in-worker.js';
import { DRAWING_CONTEXT_STEPS } from '../visuals/drawing-context.js';
import { make_play_hold } from '../visuals/play-hold.js';
import { presets_stand_in } from '../visuals/visuals.js';
import { show_notice } from '../top-bar/messages.js';
import { page_clock } from '../frames/page-frames.js';
import { on_setting, ui_settings } from '../settings/settings.js';
import { held_presets, slow_presets } from '../visuals/preset-cost.js';
import { is_picked, next_preset_index, select_preset, takes_among } from '../visuals/preset-choice.js';

// The player's own arrangement when no layout was saved: the visuals window
// beside the main window, the equalizer and playlist below it.
const DEFAULT_LAYOUT = {
  main: { position: { left: 0, top: 0 } },
  equalizer: { position: { left: 0, top: 116 } },
  playlist: { position: { left: 0, top: 232 }, size: { extraHeight: 4, extraWidth: 0 } },
  milkdrop: { position: { left: 275, top: 0 }, size: { extraHeight: 12, extraWidth: 7 } },
};

// WebKitGTK offers OffscreenCanvas but no WebGL on it; the visualizer would
// pick it and fail, and a failing visualizer takes the whole player down.
// So the visualizer is created with OffscreenCanvas hidden, and when WebGL
// is missing altogether it gets an inert stand-in instead of an exception.
function without_offscreen_canvas(f) {
  const desc = Object.getOwnPropertyDescriptor(globalThis, 'OffscreenCanvas');
  if (desc) delete globalThis.OffscreenCanvas;
  try {
    return f();
  } finally {
    if (desc) Object.defineProperty(globalThis, 'OffscreenCanvas', desc);
  }
}

const inert_visualizer = new Proxy({}, { get: () => () => {} });

// Frames between a play request and its song's start are left out (play-hold.js).
const play_hold = make_play_hold({ on_end: () => page_clock().wake() });

const name_of = (store, preset) => store.getState().milkdrop.presets.find((entry) => entry.preset === preset)?.name;
const preset_name = (store, preset) => name_of(store, preset) ?? '?';

const LEAVE_REASONS = {
  slow: 'draws too slowly here',
  held: 'held the page on this computer',
  stalled: 'took over a second for a frame on this computer',
  costly: 'would take over a second for a frame on this computer',
};

// The player's next preset after the current one that the visuals take by
// themselves (preset-choice.js), selected in place of a preset the frame
// budget leaves (visuals-budget.js). Answers whether there was one.
function leave_preset(store, preset, why) {
  const { presets, currentPresetIndex } = store.getState().milkdrop;
  const name = preset_name(store, preset);
  diag_line(`visuals: the preset "${name}" ${LEAVE_REASONS[why]}; another takes its place`);
  if (is_picked(name)) show_notice(`The preset "${name}" ${LEAVE_REASONS[why]}, so another is shown`, 'warn');
  const allowed = takes_among(presets);
  const takes = (other) => other !== name && allowed(other);
  const index = next_preset_index(presets, currentPresetIndex, takes);
  if (index < 0 || index === currentPresetIndex || presets[index].name === name) return false;
  // The player is loading a preset when this is asked; its store changes
  // once that is done.
  queueMicrotask(() => select_preset(store, index));
  return true;
}

function guarded_butterchurn(butterchurn, store) {
  const guarded = {
    createVisualizer: (...args) => without_offscreen_canvas(() => butterchurn.createVisualizer(...args)),
  };
  const budget_options = {
    held_here: (preset) => held_presets.off_now(name_of(store, preset)),
    remember_held: (preset) => held_presets.add(name_of(store, preset)),
    remember_slow: (preset) => slow_presets.add(name_of(store, preset)),
    picked: (preset) => is_picked(name_of(store, preset)),
    on_heavy: (preset, why) => leave_preset(store, preset, why),
    on_note: (text, preset) => diag_line(`visuals: ${text}${preset ? ` ("${preset_name(store, preset)}")` : ''}`),
    // Code Rain covers the visuals: their frames would not show.
    resting: () => play_hold.holds() || ui_settings.visMode === 'rain',
    wake: () => page_clock().wake(),
    on_blank: presets_stand_in,
  };
  const budgeted = butterchurn.aside
    ? worker_butterchurn(butterchurn.worker, next_visuals_worker, budget_options)
    : budgeted_butterchurn(guarded, budget_options);
  return {
    createVisualizer(...args) {
      try {
        return budgeted.createVisualizer(...args);
      } catch (e) {
        console.error('visuals unavailable:', e);
        return inert_visualizer;
      }
    },
  };
}

// The zip reader (skin files) and the tag reader (songs the library has no
// title for) load the first time the player uses them: a start on a kept
// skin parse (skin-cache.js) needs neither, and together they are a third of
// the player's code. The player only ever calls the zip reader's loadAsync.
const zip_reader = {
  loadAsync: async (...args) => (await import('jszip')).default.loadAsync(...args),
};
const readers = {
  requireJSZip: async () => zip_reader,
  requireMusicMetadata: () => import('music-metadata'),
};

const guard_visualizer = (store) => (next) => (action) => {
  play_hold.saw(action.type);
  return next(action.type === 'GOT_BUTTERCHURN' && action.butterchurn
    ? { ...action, butterchurn: guarded_butterchurn(action.butterchurn, store) }
    : action);
};

// The player, with its visuals held back until `release_visuals` is called
// (visuals-gate.js). `load_presets` answers the page's own visual presets,
// or null for the base presets.
const in_a_task = (f) => new Promise((resolve) => setTimeout(() => resolve(f())));
const load_page_visuals = async () => {
  for (const step of DRAWING_CONTEXT_STEPS) await in_a_task(step);
  return import('../visuals/visuals-code.js');
};

// The visuals draw in a worker where the page can (visuals-in-worker.js);
// the page then needs the visuals code only for the base presets. Elsewhere
// the page draws them, its drawing context made ahead (drawing-context.js).
// The hidden visuals page starts only now: where it cannot draw, the page
// is told (`presets_held_back`) as start-up is told of a worker that cannot.
// One that did not answer in time is starting on a loaded machine: the
// visuals keep to it, and Code Rain stands in until one answers.
async function load_visuals(presets_held_back) {
  const worker = await first_visuals_worker();
  const in_host = draws_in_host();
  if (worker || (in_host && first_visuals_worker_silent())) {
    return { butterchurn: { worker, aside: true }, base_presets: async () => (await import('../visuals/visuals-code.js')).base_presets() };
  }
  if (in_host) presets_held_back();
  return load_page_visuals();
}

export function create_player(options, { load_presets = async () => null, presets_held_back = () => {} } = {}) {
  const visuals = make_visuals_gate({ load_code: () => load_visuals(presets_held_back), load_presets, prepare: [] });
  const webamp = new Webamp({
    ...readers,
    ...options,
    windowLayout: options.windowLayout ?? DEFAULT_LAYOUT,
    __butterchurnOptions: { importButterchurn: visuals.code, getPresets: visuals.presets, butterchurnOpen: true },
    __customMiddlewares: [guard_visualizer, read_formats_of_current_songs(), ...(options.__customMiddlewares ?? [])],
  });
  // A saved layout holds the places the windows had on the stage; the
  // library would take them as relative and centre them when it renders.
  if (options.windowLayout) webamp.store.dispatch({ type: 'UPDATE_WINDOW_POSITIONS', positions: {}, absolute: true });
  const release_visuals = () => visuals.release(webamp.store, {
    shows_presets: () => ui_settings.visMode !== 'rain',
    follow: (check) => on_setting('visMode', check),
  });
  return { webamp, release_visuals };
}

// The controls that restoring the saved settings uses.
export function player_controls(webamp) {
  const dispatch = (a) => webamp.store.dispatch(a);
  return {
    set_volume: (v) => webamp.setVolume(v),
    set_balance: (b) => dispatch({ type: 'SET_BALANCE', balance: b }),
    set_band: (name, value) => {
      const band = name === 'preamp' ? 'preamp' : Number(name);
      if (band === 'preamp' || BANDS.includes(band)) dispatch({ type: 'SET_BAND_VALUE', band, value });
    },
    set_eq_on: (on) => dispatch({ type: on ? 'SET_EQ_ON' : 'SET_EQ_OFF' }),
    toggle_time_mode: () => dispatch({ type: 'TOGGLE_TIME_MODE' }),
  };
}
