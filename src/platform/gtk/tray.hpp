#pragma once
// The tray icon and its menu: "Play / Pause", "Next song", "Show VELMO" and
// "Quit". The icon lives for the rest of the process.
#include <filesystem>

#include "main/window_events.hpp"
#include "util/result.hpp"

namespace velmo::platform::gtk {

// Fails only when the icon or its menu cannot be made; a desktop without a
// tray to show it in is no failure.
Status build_tray(main::WindowEvents& events);

// Shows the program's own icon, looked up by name in the icon theme under
// `icon_theme_dir`, in place of the themed one it started with.
void show_tray_logo(const std::filesystem::path& icon_theme_dir);

}  // namespace velmo::platform::gtk
