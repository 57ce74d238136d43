// The player zoom from the size setting (or the mini zoom), the scales the
// stylesheet reads, the screen resolution watch and the page's text size.

import { text_zoom } from '../back-end/bridge.js';
import { keep_in_stage, leave_fill_layout, refit_layout } from './fill-layout.js';
import { player_zoom } from './layout.js';
import { schedule_mini_fit } from '../mini/mini-fit.js';
import { in_mini_mode, layout, text_size, write_layout_properties } from './page-layout.js';
import { ui_settings } from '../settings/settings.js';

export const size_setting = () => (Number.isFinite(ui_settings.size) ? ui_settings.size : 0);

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

// The page zoom for text size k, then the library panel and the player's
// layout, which depend on it. A refused zoom leaves the page as it is.
export function apply_text_size(k) {
  return text_zoom(k).catch(() => {}).then(() => refit_layout());
}
