// The layout's part of start-up once the player has drawn itself: the page
// text size, the player zoom and its resolution watch, the drag correction
// under zoom, and the windows brought inside the stage or laid out to fill it.

import { install_drag_correction } from './drag-zoom.js';
import { keep_in_stage, schedule_fill_layout } from './fill-layout.js';
import { link_layout_player, text_size } from './page-layout.js';
import { apply_text_size, apply_zoom, watch_resolution } from './zoom.js';

export function start_layout(get_player) {
  link_layout_player(get_player);
  install_drag_correction();
  apply_zoom();
  keep_in_stage();
  watch_resolution();
  schedule_fill_layout();
  apply_text_size(text_size());
}
