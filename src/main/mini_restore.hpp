#pragma once
// What mini mode keeps of window "main" so that leaving it gives the window
// back its place, size and maximized state. Empty while mini mode is off.
#include <mutex>
#include <optional>

#include "desktop/window_host.hpp"

namespace velmo::main {

struct MiniRecord {
  desktop::Point position;  // outer position, physical pixels
  desktop::Size size;       // inner size, physical pixels
  bool was_maximized = false;
};

class MiniRestore {
 public:
  // True while mini mode is on.
  bool present() const {
    std::lock_guard lock(mutex_);
    return record_.has_value();
  }

 private:
  friend class WindowCommands;
  mutable std::mutex mutex_;
  std::optional<MiniRecord> record_;
};

}  // namespace velmo::main
