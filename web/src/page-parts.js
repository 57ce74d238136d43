// Named calls that start-up, its polls and the player-state subscription make
// at fixed points into the page's areas; each returns the neutral answer
// shown here.

export function build_top_bar() {}

// The library browser on its element, with the page's callbacks; null is no browser.
export function create_library_browser(_element, _host) {
  return null;
}

export function init_library_panel() {}

// The skin files and the player's first skin come from the skins area itself.
export { initial_skin, list_user_skins } from './skins.js';

// The visual presets for the player, asked for when the visuals first show;
// null gives the base presets.
export async function load_visual_presets() {
  return null;
}

export function create_backdrop(_kind) {}
export function apply_skin_look() {}
export function apply_zoom_and_layout() {}
export function fill_skin_menu() {}
export function build_mini_strip() {}
export function apply_clear_text() {}

export async function probe_gen_bmp() {
  return false;
}

export function start_hd_engine(_callbacks) {}
export function mark_mini_top(_on) {}
export function enter_mini_mode() {}
export function leave_mini_mode() {}
export function refresh_window_toggles() {}
export function refresh_thumb_marks() {}
export function create_lyrics_panel(_host) {}
export function endless_check() {}
export function check_for_update() {}
export function keep_awake_check() {}
export function refit_layout() {}
export function reread_picard_songs() {}
export function toggle_library() {}
export function toggle_mini_mode() {}
export function load_library(_browser) {}

// Player-state subscription steps of other areas.
export function playlist_style_changed(_state) {
  return false;
}
export function apply_playlist_colours() {}
export function refresh_cover_well() {}

// Library callbacks whose work belongs to the tag editor and Picard, and the
// lyrics panel's songs of the library.
export function edit_tags(_rows) {}
export function send_to_picard(_rows) {}
export function library_scan_items() {
  return [];
}
