// Mini mode: the native window shrinks to the player windows alone, stacked
// at the stage's corner, and gives everything back on leaving. The window
// positions of the full layout are kept in the settings while it is on, so
// a start in mini mode still returns to them; so are the sizes of the
// windows the mini layout resizes.

import { set_mini } from '../back-end/bridge.js';
import { schedule_fill_layout } from '../layout/fill-layout.js';
import { mini_plan } from '../layout/layout.js';
import { apply_library_display } from '../library/library-panel.js';
import { fit_mini_now, schedule_mini_fit } from './mini-fit.js';
import {
  in_mini_mode, layout, move_windows, own_skin_on, resize_windows, window_states, write_layout_properties,
} from '../layout/page-layout.js';
import { place_cover_well } from '../cover/cover-well.js';
import { set_setting, ui_settings } from '../settings/settings.js';
import { apply_zoom } from '../layout/zoom.js';

export function mini_layout() {
  if (!in_mini_mode()) return;
  const windows = window_states();
  if (!windows) return;
  const plan = mini_plan(windows, { own: own_skin_on(), zoom: layout.zoom, playlist_height: layout.mini_playlist_height });
  layout.top_scale = 1;
  layout.playlist_scale = plan.playlist_scale;
  layout.cover = plan.cover;
  write_layout_properties();
  resize_windows(plan.sizes);
  move_windows(plan.positions);
  place_cover_well();
  schedule_mini_fit();
}

// The full layout: every window's place, and the size of those mini mode
// resizes, as kept in `fullPos`.
function full_layout_of(windows) {
  return Object.fromEntries(Object.entries(windows).map(([id, w]) => [
    id, w.canResize ? { x: w.position.x, y: w.position.y, size: [...w.size] } : { x: w.position.x, y: w.position.y },
  ]));
}

function restore_full_layout(full) {
  if (!full || typeof full !== 'object') return;
  const sizes = {};
  const positions = {};
  for (const [id, w] of Object.entries(full)) {
    if (Array.isArray(w?.size)) sizes[id] = w.size;
    if (Number.isFinite(w?.x) && Number.isFinite(w?.y)) positions[id] = { x: w.x, y: w.y };
  }
  resize_windows(sizes);
  move_windows(positions);
}

function enter() {
  const windows = window_states();
  if (!ui_settings.fullPos && windows) set_setting('fullPos', full_layout_of(windows));
  apply_zoom();
  apply_library_display();
  requestAnimationFrame(() => {
    mini_layout();
    fit_mini_now();
  });
}

function leave() {
  set_mini(false, 0, 0).catch(() => {});
  restore_full_layout(ui_settings.fullPos);
  set_setting('fullPos', undefined);
  apply_library_display();
  schedule_fill_layout();
  apply_zoom();
  place_cover_well();
}

// Asking for the current state does nothing, except entering while no mini
// size was sent yet (a start in mini mode).
export function set_mini_mode(on) {
  const wanted = on === true;
  const none_sent = layout.mini_sent.width === 0 && layout.mini_sent.height === 0;
  if (wanted === in_mini_mode() && !(wanted && none_sent)) return;
  set_setting('mini', wanted);
  document.body.classList.toggle('mini', wanted);
  place_cover_well();
  layout.mini_sent = { width: 0, height: 0 };
  if (wanted) enter();
  else leave();
}

export function toggle_mini_mode() {
  set_mini_mode(!in_mini_mode());
}
