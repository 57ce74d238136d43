// The smaller pieces around the skinned player, installed once when the main
// page starts: the cover well, the eject and clutter-bar menus, the About
// hook, the visuals window's menu and keys, the sleep timer and the thumb
// marks. Each looks the player up when
// it runs.

import './extras.css';
import '../library/thumb-icon.css';
import { install_cover_well } from '../cover/cover-well.js';
import { show_notice } from '../top-bar/messages.js';
import { edit_playing_song, install_player_menus } from '../player/player-menus.js';
import { track_path } from '../playlist/playlist-editing.js';
import { ui_settings } from '../settings/settings.js';
import { make_sleep_timer } from '../player/sleep-timer.js';
import { make_thumb_marks } from '../playlist/thumb-marks.js';
import { on_thumbs_changed } from '../library/thumbs.js';
import { install_visuals_window } from '../visuals/visuals-window.js';

export { air_horn } from '../audio/air-horn.js';
export { show_about } from '../dialogs/about.js';
export { place_cover_well, show_cover } from '../cover/cover-well.js';
export { check_for_updates } from '../dialogs/update-box.js';

let page_of = () => null;

function sleep_player() {
  const webamp = page_of()?.webamp;
  if (!webamp) return null;
  const { media, playlist, tracks } = webamp.store.getState();
  return {
    playing: media.status === 'PLAYING',
    duration: tracks[playlist.currentTrack]?.duration,
    elapsed: media.timeElapsed ?? 0,
    volume: media.volume,
    xfade: Number(ui_settings.xfade) || 0,
    set_volume: (v) => webamp.setVolume(v),
    pause: () => webamp.pause(),
  };
}

// The timer is already cleared: the select only shows it.
function sleep_select_off() {
  const select = document.querySelector('#bar select.slp');
  if (select) select.value = '0';
}

const sleep = make_sleep_timer({ player: sleep_player, notice: (text) => show_notice(text), stopped: sleep_select_off });

export const set_sleep_timer = (minutes) => sleep.set(minutes);

export const refresh_thumb_marks = make_thumb_marks({
  state: () => page_of()?.webamp?.store.getState() ?? null,
  path_of: track_path,
});

export function install_extras(page) {
  page_of = () => page;
  install_cover_well(() => edit_playing_song(page));
  install_player_menus(page);
  install_visuals_window(() => page.webamp?.store ?? null);
  on_thumbs_changed(refresh_thumb_marks);
}
