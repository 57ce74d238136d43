// The player zoom from the size setting (or the mini zoom), the scales the
// stylesheet reads, the screen resolution watch and the page's text size.

import { player_zoom, stacked_plan } from './layout.js';
import { place_cover_well } from '../cover/cover-well.js';
import { schedule_mini_fit } from '../mini/mini-fit.js';
import {
  in_mini_mode, keep_in_stage, layout, move_windows, own_skin_on, resize_windows, size_setting, stage_size, text_size,
  window_states, write_layout_properties,
} from './page-layout.js';
import { ui_settings } from '../settings/settings.js';

// The page zoom does not raise the device pixel ratio here, so the zoom of
// the whole-pixel sizes divides by the text size as well.
export function apply_zoom() {
  const mini = in_mini_mode();
  const zoom = player_zoom({
    size: size_setting(),
    mini,
    mini_zoom: ui_settings.miniZoom,
    fill_scale: layout.fill_scale,
    dpr: devicePixelRatio || 1,
    text_size: text_size(),
  });
  const player = document.getElementById('webamp');
  if (player) player.style.zoom = zoom === 1 ? '' : String(zoom);
  document.body.classList.toggle('zoomed', zoom !== 1);
  if (size_setting() !== 0 && !mini) {
    if (layout.filled) leave_fill_layout(zoom);
    layout.playlist_scale = 1;
    layout.top_scale = 1;
    layout.cover = null;
  }
  const changed = Math.abs(zoom - layout.zoom) > 0.001;
  layout.zoom = zoom;
  write_layout_properties();
  // The well follows the size the player is now drawn at: beside it in Fill
  // and mini mode, gone in the sizes of whole skin pixels, never left at the
  // place and size of the layout before.
  place_cover_well();
  if (changed) {
    requestAnimationFrame(() => {
      keep_in_stage();
      schedule_mini_fit();
    });
  }
}

// A new query after every change: each one matches a single resolution.
export function watch_resolution() {
  matchMedia(`(resolution: ${devicePixelRatio}dppx)`).addEventListener('change', () => {
    apply_zoom();
    watch_resolution();
  }, { once: true });
}

// From Fill to a size of whole skin pixels at `zoom`: the windows are
// stacked once at the stage's top left; later moves are the user's.
function leave_fill_layout(zoom) {
  layout.filled = false;
  const windows = window_states();
  if (!windows) return;
  const plan = stacked_plan(windows, { own: own_skin_on(), zoom, ...stage_size() });
  resize_windows(plan.sizes);
  move_windows(plan.positions);
}
