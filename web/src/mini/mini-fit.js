// Fitting the native window to the player in mini mode: the windows moved
// to the stage's corner, the docked library's height, and the window's size
// sent to the back end only when it changed.

import { set_mini } from '../back-end/bridge.js';
import { docked_library_height, mini_window_size } from '../layout/layout.js';
import {
  in_mini_mode, layout, layout_player, player_box, shift_windows, stage_element, text_size, visuals_on_screen,
} from '../layout/page-layout.js';
import { ui_settings } from '../settings/settings.js';

const FIT_DELAY_MS = 40;

// Runs `run` 40 ms after the last request, one run at a time: requests
// during a run make it run once more afterwards.
export function make_fit_runner({ run, timers, delay = FIT_DELAY_MS }) {
  let timer = null;
  let running = false;
  let again = false;
  async function go() {
    if (running) {
      again = true;
      return;
    }
    running = true;
    try {
      await run();
    } finally {
      running = false;
    }
    if (again) {
      again = false;
      await go();
    }
  }
  return {
    request() {
      timers.clear(timer);
      timer = timers.set(() => {
        timer = null;
        go();
      }, delay);
    },
    run: go,
  };
}

function set_docked_heights(docked, h, lib_h) {
  const stage = stage_element();
  const lib = document.getElementById('lib');
  if (stage) stage.style.height = docked ? `${h}px` : '';
  if (lib) lib.style.height = docked ? `${lib_h}px` : '';
}

async function fit_mini_window() {
  const player = layout_player();
  if (!in_mini_mode() || !player || visuals_on_screen()) return;
  const box = player_box();
  if (!box) {
    player.store.dispatch({ type: 'TOGGLE_WINDOW', windowId: 'main' });
    return;
  }
  if (Math.abs(box.left) >= 0.5 || Math.abs(box.top) >= 0.5) shift_windows(-box.left / layout.zoom, -box.top / layout.zoom);
  const w = box.right - box.left;
  const h = box.bottom - box.top;
  const docked = ui_settings.miniLib === true;
  const lib_h = docked ? docked_library_height(ui_settings.miniLibH) : 0;
  set_docked_heights(docked, Math.ceil(h), lib_h);
  const size = mini_window_size({ w, h }, lib_h, text_size());
  if (size.width === layout.mini_sent.width && size.height === layout.mini_sent.height) return;
  layout.mini_sent = size;
  try {
    await set_mini(true, size.width, size.height);
  } catch (e) {
    console.warn('the mini window was not resized:', e);
  }
}

const fitter = make_fit_runner({
  run: fit_mini_window,
  timers: { set: (f, ms) => setTimeout(f, ms), clear: (t) => clearTimeout(t) },
});

export const schedule_mini_fit = () => fitter.request();
export const fit_mini_now = () => fitter.run();

// For a change the last fit cannot see (the docked library's height): the
// next fit sends its size again.
export function refit_mini() {
  layout.mini_sent = { width: 0, height: 0 };
  schedule_mini_fit();
}
