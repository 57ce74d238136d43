// Named calls that start-up, its polls and the player-state subscription make
// at fixed points into the page's areas; each returns the neutral answer
// shown here.

// The cover well beside the main window and equalizer, at the layout's cover
// square.
export function place_cover_well() {}
export function refresh_thumb_marks() {}
export function check_for_update(_asked) {}

// The top bar's calls into the sleep timer, About and the idea form.
export function set_sleep_timer(_minutes) {}
export function show_about() {}
export function open_idea_form(_app_name) {}

// Player-state subscription steps of other areas.
export function refresh_cover_well() {}
