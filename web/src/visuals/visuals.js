// Full-screen visuals, the screensaver with the keep-awake request, and the
// code rain over the visuals window. The visuals run as the presets in the
// visualizer's desktop display or as Code Rain in the full-page rain host;
// input ends them (after a grace time), and so does the user's return to the
// keyboard or mouse anywhere on the system.

import { is_fullscreen, idle_seconds, keep_awake, set_fullscreen } from '../back-end/bridge.js';
import { current_analyser } from '../audio/audio-engine.js';
import { place_cover_well } from '../cover/cover-well.js';
import { CodeRain } from './code-rain.js';
import { page_clock } from '../frames/page-frames.js';
import { ui_settings } from '../settings/settings.js';
import { load_presets_aside } from './presets-aside.js';
import { make_woken_poll } from '../back-end/polls.js';
import { show_notice_aside } from '../top-bar/messages.js';

// The preset packs, read by the worker the build names (build.mjs).
export const load_preset_packs = () => load_presets_aside(globalThis.__VEL_PRESETS_WORKER__);

// Input in the first moments is the click or key that started the visuals.
const INPUT_GRACE_MS = 1200;
const JITTER_PX = 12;
// The idle reading settles after the start before it may end the visuals.
const IDLE_GRACE_MS = 2500;
const EXIT_EVENTS = ['mousemove', 'mousedown', 'keydown', 'wheel'];

const milkdrop_open = (state) => state.windows?.genWindows?.milkdrop?.open === true;

// `store()` answers the player's store, null before the player exists;
// `rain` is the full-screen code rain and `rain_host` its element;
// `wake_frames` tells the page's frame clock that the visuals' loops, which
// move while full-screen visuals run, want frames again.
export function make_full_visuals({
  store, settings, rain, rain_host, body, place_well, is_fullscreen, set_fullscreen, now = () => performance.now(),
  wake_frames = () => {},
}) {
  let state = null;
  const ignore = () => {};

  async function enter_full_screen(mine) {
    let fs = false;
    try {
      fs = (await is_fullscreen()) === true;
    } catch {
      // Taken as not full screen.
    }
    // The visuals may have ended while the question was out.
    if (state !== mine) return;
    mine.wasFs = fs;
    if (!fs) set_fullscreen(true).catch(ignore);
  }

  function start() {
    const player = store();
    if (state || !player) return;
    const s = player.getState();
    const mine = { prevOpen: milkdrop_open(s), prevDesktop: s.milkdrop?.display === 'DESKTOP', wasFs: false, t0: now(), idleRef: -1, pos: null };
    state = mine;
    if (settings().visMode === 'rain') {
      rain_host.hidden = false;
      rain.start(rain_host);
    } else {
      if (!mine.prevOpen) player.dispatch({ type: 'TOGGLE_WINDOW', windowId: 'milkdrop' });
      player.dispatch({ type: 'SET_MILKDROP_DESKTOP', enabled: true });
    }
    body.classList.add('saver');
    wake_frames();
    place_well();
    return enter_full_screen(mine);
  }

  function stop() {
    if (!state) return;
    const was = state;
    state = null;
    body.classList.remove('saver');
    place_well();
    if (rain.running) {
      rain.stop();
      rain_host.hidden = true;
    } else {
      const player = store();
      player.dispatch({ type: 'SET_MILKDROP_DESKTOP', enabled: was.prevDesktop });
      if (!was.prevOpen && milkdrop_open(player.getState())) player.dispatch({ type: 'TOGGLE_WINDOW', windowId: 'milkdrop' });
    }
    if (!was.wasFs) set_fullscreen(false).catch(ignore);
  }

  // Mouse moves, presses, keys and wheel turns, caught first: the one that
  // ends the visuals reaches neither the player nor the page.
  function exit_on_input(e) {
    if (!state || now() - state.t0 < INPUT_GRACE_MS) return;
    if (e.type === 'mousemove') {
      if (!state.pos) {
        state.pos = [e.screenX, e.screenY];
        return;
      }
      if (Math.abs(e.screenX - state.pos[0]) + Math.abs(e.screenY - state.pos[1]) < JITTER_PX) return;
    }
    state.pos = null;
    e.preventDefault();
    e.stopPropagation();
    stop();
  }

  return {
    start,
    stop,
    exit_on_input,
    get running() {
      return state != null;
    },
    // The running visuals' record (start time, idle reference), null when off.
    get state() {
      return state;
    },
  };
}

// The screensaver and the keep-awake request. `playing()` answers whether
// music plays, null before the player exists; `follow_playing` reports a
// change of it at once, and the 5 s tick repeats the rule, so the request
// (and the desktop's media controls, which read it) follows the player.
export function make_screensaver({ playing, settings, keep_awake, idle_seconds, full, now = () => performance.now() }) {
  let last = false;

  function follow_playing(on) {
    if (on === last) return;
    last = on;
    keep_awake(on).catch(() => {});
  }

  async function saver_tick() {
    const on = playing();
    if (on == null) return;
    follow_playing(on);
    // The idle time is asked only when its answer can start or end the
    // visuals: a stopped or paused player without them asks nothing.
    const minutes = Number(settings().saverMin);
    const may_start = on && minutes > 0;
    if (!full.state && !may_start) return;
    let idle;
    try {
      idle = Number(await idle_seconds());
    } catch {
      return;
    }
    if (!Number.isFinite(idle)) return;
    const st = full.state;
    if (st) {
      if (now() - st.t0 <= IDLE_GRACE_MS) return;
      // Idle time counts from the last input anywhere: a drop means the user
      // is back.
      if (st.idleRef < 0) st.idleRef = idle;
      else if (idle + 1 < st.idleRef) full.stop();
      else st.idleRef = Math.max(st.idleRef, idle);
      return;
    }
    if (may_start && idle >= minutes * 60) full.start();
  }

  return { saver_tick, follow_playing };
}

// Code rain over the visuals window while the VIS choice is Code Rain and
// no full-screen visuals run; and over the presets, in the window or full
// screen, while they cannot draw (`standing_in()`).
function make_window_rain({ settings, full, rain, standing_in = () => false, doc = document, wake_frames = () => {} }) {
  const presets_canvas = () => (full.running
    ? doc.querySelector('.webamp-desktop canvas:not(.code-rain)')
    : doc.querySelector('#webamp .gen-window canvas:not(.code-rain)'));
  return function update_window_rain() {
    const rain_chosen = settings().visMode === 'rain';
    const canvas = rain_chosen && full.running ? null : presets_canvas();
    if ((rain_chosen || standing_in()) && canvas) {
      const parent = canvas.parentNode;
      if (rain.running && rain.canvas.parentNode === parent) return;
      if (getComputedStyle(parent).position === 'static') parent.style.position = 'relative';
      rain.start(parent);
    } else if (rain.running) {
      rain.stop();
      // The visualizer under the rain may owe its canvas a picture.
      wake_frames();
    }
  };
}

// The page's visuals, set up at page load; `store()` answers the player's
// store once it exists.
let page_visuals = null;

export function install_visuals({ store }) {
  const rain_host = document.createElement('div');
  rain_host.id = 'rain-host';
  rain_host.hidden = true;
  document.body.appendChild(rain_host);
  const settings = () => ui_settings;
  const full = make_full_visuals({
    store,
    settings,
    rain: new CodeRain(current_analyser),
    rain_host,
    body: document.body,
    place_well: place_cover_well,
    is_fullscreen: is_fullscreen,
    set_fullscreen: set_fullscreen,
    wake_frames: () => page_clock().wake(),
  });
  for (const type of EXIT_EVENTS) addEventListener(type, full.exit_on_input, { capture: true });
  const saver = make_screensaver({
    playing: () => (store() ? store().getState().media.status === 'PLAYING' : null),
    settings,
    keep_awake: keep_awake,
    idle_seconds: idle_seconds,
    full,
  });
  const window_rain = make_window_rain({
    settings, full, rain: new CodeRain(current_analyser), standing_in: () => stand_in_why != null, wake_frames: () => page_clock().wake(),
  });
  // Besides the VIS choice (the menu's own call), the rain follows the
  // visuals window's canvas coming and going and full-screen visuals
  // starting or ending (the body's class).
  new MutationObserver(window_rain).observe(document.body, {
    childList: true, subtree: true, attributes: true, attributeFilter: ['class'],
  });
  page_visuals = { full, saver, window_rain };
}

// Why the presets cannot draw now, null while they can: Code Rain stands in
// for them, and a notice says why (not again within minutes).
let stand_in_why = null;
let told_at = -Infinity;
const TELL_AGAIN_MS = 10 * 60 * 1000;
const STAND_IN_NOTICE = (why) => `The visual presets cannot draw just now (${why}), so Code Rain stands in until they can.`;
export function presets_stand_in(why) {
  const was = stand_in_why;
  stand_in_why = why;
  if (why && !was && performance.now() - told_at > TELL_AGAIN_MS) {
    told_at = performance.now();
    show_notice_aside(STAND_IN_NOTICE(why), 'warn', () => stand_in_why !== null);
  }
  page_visuals?.window_rain();
}

let wake_saver_ticks = () => {};
export const start_full_visuals = () => {
  page_visuals?.full.start();
  wake_saver_ticks();
};
export const update_window_rain = () => page_visuals?.window_rain();

// The screensaver's 5 s turn, then `also`: it runs while music plays or
// full-screen visuals run, and an idle player keeps no timer for it.
export function follow_saver_ticks(store, also) {
  const playing = () => store.getState().media.status === 'PLAYING';
  const turn = async () => {
    await page_visuals?.saver.saver_tick();
    also();
  };
  turn.waiting = () => playing() || !!page_visuals?.full.running;
  wake_saver_ticks = make_woken_poll(turn, 5000);
  store.subscribe(() => {
    if (playing()) wake_saver_ticks();
  });
  wake_saver_ticks();
}
export const follow_playing = (on) => page_visuals?.saver.follow_playing(on);
// Whether the backdrop may draw: not in mini mode nor under full-screen visuals.
export const backdrop_visible = () => !document.body.classList.contains('mini') && !page_visuals?.full.running;
