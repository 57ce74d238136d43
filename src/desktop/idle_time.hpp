#pragma once
// How long the user has not touched the keyboard or the mouse.
#include <optional>

namespace velmo::desktop {

class IdleTime {
 public:
  virtual ~IdleTime() = default;
  // Seconds with a millisecond fraction; nullopt when no source can tell.
  virtual std::optional<double> idle_seconds() = 0;
};

}  // namespace velmo::desktop
