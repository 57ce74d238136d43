// Named calls that start-up, its polls and the player-state subscription make
// at fixed points into the page's areas; each returns the neutral answer
// shown here.

// The visual presets for the player, asked for when the visuals first show;
// null gives the base presets.
export async function load_visual_presets() {
  return null;
}

// The backdrop scene and the lyrics panel, kept on the page for the top bar;
// null is none.
export function create_backdrop(_kind) {
  return null;
}

// The cover well beside the main window and equalizer, at the layout's cover
// square.
export function place_cover_well() {}

// The backdrop scene takes the skin's palette (null: its own).
export function backdrop_palette(_palette) {}
export function refresh_thumb_marks() {}
export function create_lyrics_panel(_host) {
  return null;
}
export function endless_check() {}
export function check_for_update(_asked) {}
export function keep_awake_check() {}
export function reread_picard_songs() {}

// The top bar's calls into the sleep timer, About, the idea form, the
// music-server panel and the visuals.
export function set_sleep_timer(_minutes) {}
export function show_about() {}
export function open_idea_form(_app_name) {}
export function open_server_panel() {}
export function start_full_visuals() {}
export function update_window_rain() {}

// Player-state subscription steps of other areas.
export function refresh_cover_well() {}

// Library callbacks whose work belongs to the tag editor and Picard, and the
// lyrics panel's songs of the library.
export function edit_tags(_rows) {}
export function send_to_picard(_rows) {}
export function library_scan_items() {
  return [];
}
