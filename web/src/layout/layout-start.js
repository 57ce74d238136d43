// The layout's part of start-up, once the player has drawn itself and
// before the window shows: the drag correction under zoom, the page's text
// size (which changes the page's size), then the library panel's width, the
// player zoom and the windows laid out to fill the stage or kept inside it,
// and the resolution watch. The player's top scale, which the cover well's
// grip sets, is laid out as it changes.

import { install_drag_correction } from './drag-zoom.js';
import { link_layout_player, text_size } from './page-layout.js';
import { on_setting } from '../settings/settings.js';
import { apply_text_size, fill_layout } from './fill-layout.js';
import { watch_resolution } from './zoom.js';

export async function start_layout(get_player) {
  link_layout_player(get_player);
  on_setting('topScale', fill_layout);
  install_drag_correction();
  await apply_text_size(text_size());
  watch_resolution();
}
