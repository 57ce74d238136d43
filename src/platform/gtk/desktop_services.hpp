#pragma once
// The desktop services the shell commands reach: GIO's Trash, the file
// manager's ShowItems over the session bus, and the user's idle time.
#include "desktop/file_manager.hpp"
#include "desktop/idle_time.hpp"
#include "desktop/trash.hpp"

namespace velmo::platform::gtk {

class GioTrash : public desktop::Trash {
 public:
  Status trash(const std::filesystem::path& file) override;
};

class BusFileManager : public desktop::FileManager {
 public:
  void show_item(std::string_view uri, std::function<void()> if_unanswered) override;
};

// The X11 screensaver extension, else GNOME's idle monitor.
class DesktopIdleTime : public desktop::IdleTime {
 public:
  std::optional<double> idle_seconds() override;
};

}  // namespace velmo::platform::gtk
