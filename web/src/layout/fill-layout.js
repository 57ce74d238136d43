// Where the windows sit on the stage: the fill layout that scales and
// arranges them in Fill, the stacking snap after a height change, keeping
// them inside the stage, and what a page resize re-fits.

import { text_zoom } from '../back-end/bridge.js';
import { set_library_width } from '../library/library-panel.js';
import { fill_plan, snap_moves } from './layout.js';
import {
  in_mini_mode, keep_in_stage, layout, move_windows, own_skin_on, resize_windows, size_setting, stage_size,
  text_size, window_states, write_layout_properties,
} from './page-layout.js';
import { place_cover_well } from '../cover/cover-well.js';
import { ui_settings } from '../settings/settings.js';
import { apply_zoom } from './zoom.js';

const FILL_DELAY_MS = 80;

const filling = () => size_setting() === 0 && !in_mini_mode();

let fill_timer = null;

export function schedule_fill_layout() {
  if (!filling()) return;
  clearTimeout(fill_timer);
  fill_timer = setTimeout(fill_layout, FILL_DELAY_MS);
}

// Sizes first, then every position in one action, then the zoom of the new scale.
export function fill_layout() {
  if (in_mini_mode()) return;
  const windows = window_states();
  if (size_setting() !== 0 || !windows) {
    layout.cover = null;
    layout.playlist_scale = 1;
    layout.top_scale = 1;
    write_layout_properties();
    place_cover_well();
    return;
  }
  // Planned in window pixels, so that a larger text size leaves the player
  // as large on screen as it was: the page zoom enlarges the text, and the
  // player's own zoom takes the text size back out.
  const k = text_size();
  const { W, H } = stage_size();
  const plan = fill_plan({ W: W * k, H: H * k }, windows, { own: own_skin_on(), top_scale_setting: ui_settings.topScale });
  if (!plan) return;
  layout.playlist_scale = plan.playlist_scale;
  layout.top_scale = plan.top_scale;
  layout.top_basis = plan.top_basis;
  layout.cover = plan.cover;
  resize_windows(plan.sizes);
  move_windows(plan.positions);
  layout.fill_scale = plan.scale / k;
  layout.filled = true;
  apply_zoom();
  place_cover_well();
}

// Fill lays every window out itself, outside mini mode.
export function snap_stack() {
  if (filling()) return;
  const windows = window_states();
  if (windows) move_windows(snap_moves(windows, own_skin_on()));
}

function refit_library_width() {
  if (!in_mini_mode() && ui_settings.libOpen !== false) set_library_width();
}

// The library panel's width and the player's layout for the page as it is
// now: filled at once in Fill, else zoomed and kept inside the stage.
function refit_layout() {
  refit_library_width();
  if (filling()) {
    fill_layout();
  } else {
    apply_zoom();
    keep_in_stage();
  }
}

// The page zoom for text size k, then the library panel and the player's
// layout, which depend on it. A refused zoom leaves the page as it is.
export function apply_text_size(k) {
  return text_zoom(k).catch(() => {}).then(() => refit_layout());
}

// After the page's size has settled.
export function refit_after_resize() {
  refit_library_width();
  if (filling()) schedule_fill_layout();
  else keep_in_stage();
}
