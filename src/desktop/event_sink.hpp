#pragma once
#include <string_view>

namespace velmo::desktop {

// Sends an event to every page of every window.
class EventSink {
 public:
  virtual ~EventSink() = default;
  virtual void emit_to_all(std::string_view event, std::string_view payload_json) = 0;
};

}  // namespace velmo::desktop
