// Named calls that start-up, its polls and the player-state subscription make
// at fixed points into the page's areas; each returns the neutral answer
// shown here.

export function build_top_bar() {}

// The library browser on its element, with the page's callbacks; null is no browser.
export function create_library_browser(_element, _host) {
  return null;
}

export function init_library_panel() {}

// Skin files listed by the back end, as { url, name } for the player.
export async function list_user_skins() {
  return [];
}

// The visual presets for the player, asked for when the visuals first show;
// null gives the base presets.
export async function load_visual_presets() {
  return null;
}

// The player's initial skin for the saved choice; undefined is the base skin.
export function initial_skin(_skin, _skins) {
  return undefined;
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
export function refresh_playlist_strip() {}
export function refresh_thumb_marks() {}
export function create_lyrics_panel(_host) {}
export function endless_check() {}
export function check_for_update() {}
export function keep_awake_check() {}
export function follow_plays(_webamp) {}
export function refit_layout() {}
export function reread_picard_songs() {}
export function toggle_library() {}
export function toggle_mini_mode() {}
export function load_library(_browser) {}

// Player-state subscription steps of other areas.
export function auto_select(_webamp) {}
export function playlist_style_changed(_state) {
  return false;
}
export function apply_playlist_colours() {}
export function refresh_cover_well() {}

// Library callbacks whose work belongs to the playlist, tag and dialog areas.
export function play_next(_rows) {}
export function drop_target(_x, _y) {
  return '';
}
export function drop_rows(_rows, _x, _y) {}
export function edit_tags(_rows) {}
export function send_to_picard(_rows) {}
export function recycle_songs(_rows) {}
export function append_to_saved(_rows, _name) {}
export function open_add_to_list(_rows) {}
export function library_scan_items() {
  return [];
}
