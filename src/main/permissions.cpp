/*
 * Answers whether a page may call a framework command, from two tables fixed at build time. A
 * caller can sort out framework commands by their prefix first; the access check then wants a
 * local origin, a listed command and a window label that matches a granted pattern. Whatever is
 * not listed is refused, so a new framework command stays closed until its name is added here. No
 * state is kept between calls.
 */
#include "main/permissions.hpp"

#include <algorithm>
#include <array>
#include <string>

namespace velmo::main {

namespace {

// The one capability: the default sets of the framework's nine groups,
// granted to windows "main", "splash" and "lyrics" for our own pages only.
// Nothing of the dialog and updater groups is granted; window "manual" is
// named by no grant.
constexpr std::array<std::string_view, 3> kGrantedWindows = {"lyrics", "main", "splash"};

// Names are compared whole and case-sensitively, with no wildcards, so each command needs its own
// entry. The windows are not tied to single commands: a name added here opens to all three granted
// windows at once.
constexpr std::string_view kGranted[] = {
    // app
    "plugin:app|bundle_type", "plugin:app|identifier", "plugin:app|name", "plugin:app|register_listener",
    "plugin:app|remove_listener", "plugin:app|supports_multiple_windows", "plugin:app|version",
    "plugin:app|app_framework_version",
    // event
    "plugin:event|emit", "plugin:event|emit_to", "plugin:event|listen", "plugin:event|unlisten",
    // image
    "plugin:image|from_bytes", "plugin:image|from_path", "plugin:image|new", "plugin:image|rgba",
    "plugin:image|size",
    // menu
    "plugin:menu|append", "plugin:menu|create_default", "plugin:menu|get", "plugin:menu|insert",
    "plugin:menu|is_checked", "plugin:menu|is_enabled", "plugin:menu|items", "plugin:menu|new",
    "plugin:menu|popup", "plugin:menu|prepend", "plugin:menu|remove", "plugin:menu|remove_at",
    "plugin:menu|set_accelerator", "plugin:menu|set_as_app_menu", "plugin:menu|set_as_help_menu_for_nsapp",
    "plugin:menu|set_as_window_menu", "plugin:menu|set_as_windows_menu_for_nsapp", "plugin:menu|set_checked",
    "plugin:menu|set_enabled", "plugin:menu|set_icon", "plugin:menu|set_text", "plugin:menu|text",
    // path
    "plugin:path|basename", "plugin:path|dirname", "plugin:path|extname", "plugin:path|is_absolute",
    "plugin:path|join", "plugin:path|normalize", "plugin:path|resolve", "plugin:path|resolve_directory",
    // resources
    "plugin:resources|close",
    // tray
    "plugin:tray|get_by_id", "plugin:tray|new", "plugin:tray|remove_by_id", "plugin:tray|set_icon",
    "plugin:tray|set_icon_as_template", "plugin:tray|set_icon_with_as_template", "plugin:tray|set_menu",
    "plugin:tray|set_show_menu_on_left_click", "plugin:tray|set_temp_dir_path", "plugin:tray|set_title",
    "plugin:tray|set_tooltip", "plugin:tray|set_visible",
    // webview
    "plugin:webview|get_all_webviews", "plugin:webview|internal_toggle_devtools",
    "plugin:webview|webview_position", "plugin:webview|webview_size",
    // window
    "plugin:window|activity_name", "plugin:window|available_monitors", "plugin:window|current_monitor",
    "plugin:window|cursor_position", "plugin:window|get_all_windows", "plugin:window|inner_position",
    "plugin:window|inner_size", "plugin:window|internal_toggle_maximize", "plugin:window|is_always_on_top",
    "plugin:window|is_closable", "plugin:window|is_decorated", "plugin:window|is_enabled",
    "plugin:window|is_focused", "plugin:window|is_fullscreen", "plugin:window|is_maximizable",
    "plugin:window|is_maximized", "plugin:window|is_minimizable", "plugin:window|is_minimized",
    "plugin:window|is_resizable", "plugin:window|is_visible", "plugin:window|monitor_from_point",
    "plugin:window|outer_position", "plugin:window|outer_size", "plugin:window|primary_monitor",
    "plugin:window|scale_factor", "plugin:window|scene_identifier", "plugin:window|theme",
    "plugin:window|title",
};
// Two literals with no comma between them join into one string, which would silently drop both
// commands; the count would then be 91 and the build stops. Change the number together with the
// list.
static_assert(std::size(kGranted) == 92);

}  // namespace

// Tells the kind of a command, not whether it is granted: "plugin:" alone gives true here and is
// still refused by the access check.
bool is_framework_command(std::string_view name) { return name.starts_with("plugin:"); }

// Each call shortens the pattern or the text, so the recursion ends. Several stars in one pattern
// can make it try very many splits, which the short labels here do not bring about.
bool glob_match(std::string_view p, std::string_view t) {
  if (p.empty()) return t.empty();
  // The star first stands for nothing, then takes one character and tries again. "m*n" on "main":
  // "n" fails against "ain" and "in", then matches the last "n", and both sides end empty.
  if (p[0] == '*') return glob_match(p.substr(1), t) || (!t.empty() && glob_match(p, t.substr(1)));
  // Comes before the t[0] below, which an empty text does not have; so "?" needs a character to
  // match.
  if (t.empty()) return false;
  return (p[0] == '?' || p[0] == t[0]) && glob_match(p.substr(1), t.substr(1));
}

bool framework_command_allowed(std::string_view name, std::string_view window_label, bool local_origin) {
  if (!local_origin) return false;
  if (std::find(std::begin(kGranted), std::end(kGranted), name) == std::end(kGranted)) return false;
  // The label "manual" matches none of the patterns, so even a listed command gives false there.
  return std::any_of(kGrantedWindows.begin(), kGrantedWindows.end(),
                     [&](std::string_view pattern) { return glob_match(pattern, window_label); });
}

}  // namespace velmo::main
