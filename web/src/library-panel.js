export function init_library_panel() {}
export function apply_library_display() {}
export function set_library_width() {}
export function toggle_library() {}
