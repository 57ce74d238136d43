// What follows a change of the player's windows: the window buttons' marks,
// the stacking snap, the fill or mini layout when a window opened, closed or
// (un)shaded, and the mini window's fit. Also the window buttons' action.

import { schedule_fill_layout, snap_stack } from '../layout/fill-layout.js';
import { fit_mini_now, schedule_mini_fit } from '../mini/mini-fit.js';
import { mini_layout } from '../mini/mini-mode.js';
import { in_mini_mode, layout, layout_player, window_states } from '../layout/page-layout.js';
import { place_cover_well } from '../cover/cover-well.js';

const MINI_LAYOUT_DELAY_MS = 30;
const TOGGLE_FIT_DELAY_MS = 60;

// Which windows are open and which shaded, e.g. "equalizer:10|main:11".
export function window_signature(windows) {
  return Object.keys(windows).sort().map((id) => `${id}:${windows[id].open ? 1 : 0}${windows[id].shade ? 1 : 0}`).join('|');
}

// The playlist height mini mode keeps: the open playlist's own once the user
// changed it.
export function mini_playlist_height(playlist, remembered) {
  if (!playlist?.open || playlist.shade) return remembered;
  const steps = playlist.size?.[1] ?? 0;
  return Math.abs(steps - remembered) > 0.01 ? Math.max(0, steps) : remembered;
}

// Every element with a data-w attribute is `on` while that window is open.
export function mark_window_buttons() {
  const windows = window_states();
  if (!windows) return;
  for (const el of document.querySelectorAll('[data-w]')) el.classList.toggle('on', !!windows[el.dataset.w]?.open);
}

let signature = '';

export function follow_window_state() {
  const windows = window_states();
  if (!windows) return;
  mark_window_buttons();
  schedule_mini_fit();
  setTimeout(snap_stack, 0);
  const next = window_signature(windows);
  if (next !== signature) {
    signature = next;
    schedule_fill_layout();
    if (in_mini_mode()) setTimeout(mini_layout, MINI_LAYOUT_DELAY_MS);
  }
  if (in_mini_mode()) {
    layout.mini_playlist_height = mini_playlist_height(windows.playlist, layout.mini_playlist_height);
    place_cover_well();
  }
}

export function toggle_window(id) {
  const player = layout_player();
  if (!player) return;
  player.store.dispatch({ type: 'TOGGLE_WINDOW', windowId: id });
  if (in_mini_mode()) setTimeout(fit_mini_now, TOGGLE_FIT_DELAY_MS);
}
