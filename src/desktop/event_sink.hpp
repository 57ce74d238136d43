#pragma once
#include <functional>
#include <string_view>

namespace velmo::desktop {

// Sends an event to every page of every window.
class EventSink {
 public:
  virtual ~EventSink() = default;
  virtual void emit_to_all(std::string_view event, std::string_view payload_json) = 0;
  // The same, then runs `taken` on the main thread once every page has run
  // the event's script or failed to (a page gone or crashed): a busy page
  // takes it late, a hung one never.
  virtual void emit_to_all_then(std::string_view event, std::string_view payload_json,
                                std::function<void()> taken) = 0;
};

}  // namespace velmo::desktop
