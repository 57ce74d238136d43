// Named calls that start-up, its polls and the player-state subscription make
// at fixed points into the page's areas; each returns the neutral answer
// shown here.

// The library browser on its element, with the page's callbacks; null is no browser.
export function create_library_browser(_element, _host) {
  return null;
}

// The visual presets for the player, asked for when the visuals first show;
// null gives the base presets.
export async function load_visual_presets() {
  return null;
}

// The backdrop scene, kept on the page for the top bar; null is none.
export function create_backdrop(_kind) {
  return null;
}

// The cover well beside the main window and equalizer, at the layout's cover
// square.
export function place_cover_well() {}

// The backdrop scene takes the skin's palette (null: its own).
export function backdrop_palette(_palette) {}
export function refresh_thumb_marks() {}
export function endless_check() {}
export function check_for_update(_asked) {}
export function keep_awake_check() {}
export function load_library(_browser) {}

// The top bar's calls into the sleep timer, About, the idea form and the
// visuals.
export function set_sleep_timer(_minutes) {}
export function show_about() {}
export function open_idea_form(_app_name) {}
export function start_full_visuals() {}
export function update_window_rain() {}

// Player-state subscription steps of other areas.
export function refresh_cover_well() {}
