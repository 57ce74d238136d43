#pragma once
// The window watchdog: the event loop stamps a heartbeat while it runs; a
// thread of its own checks the heartbeat's age every 500 ms and logs when the
// loop stops answering (every window is frozen then), while it stays frozen,
// and when it answers again.
#include <cstdint>
#include <optional>
#include <string>

namespace velmo::diag {

// Unix milliseconds of the system clock; 0 for a reading before 1970.
uint64_t unix_ms_now();

// Stamps the heartbeat with the current time. Runs on the event loop, and once
// in setup just before the watchdog starts.
void watchdog_heartbeat();
uint64_t heartbeat_ms();

// What the watchdog decides at each beat, given the time and the last
// heartbeat. A freeze is reported once the heartbeat is 2.5 s old, recalled
// every 30 s while it lasts, and reported over only once the heartbeat is
// younger than 1 s again; ages in between change nothing.
class WatchdogState {
 public:
  // The line to log at this beat, if any.
  std::optional<std::string> beat(uint64_t now_ms, uint64_t heartbeat_ms);

 private:
  bool stuck_ = false;
  uint64_t stuck_since_ = 0;
  uint64_t last_report_ = 0;
};

// Starts the watchdog's thread, which runs until the process ends.
void start_ui_watchdog();

}  // namespace velmo::diag
