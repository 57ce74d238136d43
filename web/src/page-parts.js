// Named calls that start-up, its polls and the player-state subscription make
// at fixed points into the page's areas; each returns the neutral answer
// shown here.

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

// The backdrop scene, the HD engine and the lyrics panel, kept on the page
// for the top bar; null is none.
export function create_backdrop(_kind) {
  return null;
}
export function apply_skin_look() {}
export function apply_zoom_and_layout() {}
export function fill_skin_menu() {}
export function build_mini_strip() {}
export function apply_clear_text() {}

export async function probe_gen_bmp() {
  return false;
}

export function start_hd_engine(_callbacks) {
  return null;
}
export function mark_mini_top(_on) {}
export function enter_mini_mode() {}
export function leave_mini_mode() {}
export function refresh_window_toggles() {}
export function refresh_playlist_strip() {}
export function refresh_thumb_marks() {}
export function create_lyrics_panel(_host) {
  return null;
}
export function endless_check() {}
export function check_for_update(_asked) {}
export function keep_awake_check() {}
export function refit_layout() {}
export function reread_picard_songs() {}
export function toggle_library() {}
export function toggle_mini_mode() {}
export function load_library(_browser) {}

// The top bar's calls into the layout and mini mode areas.
export function set_mini_mode(_on) {}
export function toggle_window(_id) {}
export function apply_zoom() {}
export function schedule_fill_layout() {}
export function toggle_on_top() {}
export function apply_text_size(_k) {}

// The top bar's calls into the sleep timer, About, the idea form, the
// music-server panel and the visuals.
export function set_sleep_timer(_minutes) {}
export function show_about() {}
export function open_idea_form(_app_name) {}
export function open_server_panel() {}
export function start_full_visuals() {}
export function update_window_rain() {}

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
