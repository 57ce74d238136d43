/*
 * Detects a stalled event loop by the age of its last heartbeat. The loop stores a time in an
 * atomic, and a separate thread wakes every `kBeat`, passes that time and the current one to
 * `WatchdogState::beat`, and logs the line it may return. A heartbeat must be stamped before the
 * first beat, since the initial 0 would read as a freeze lasting since 1970.
 */
#include "diag/watchdog.hpp"

#include <fmt/format.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "diag/diag_log.hpp"

namespace velmo::diag {

namespace {

constexpr uint64_t kStuckAfterMs = 2500;
constexpr uint64_t kAnsweringBelowMs = 1000;
constexpr uint64_t kRemindEveryMs = 30000;
constexpr auto kBeat = std::chrono::milliseconds(500);

std::atomic<uint64_t> g_heartbeat_ms{0};

// Milliseconds from `earlier` to `now`; 0 when the clock went back.
uint64_t elapsed(uint64_t now, uint64_t earlier) { return now > earlier ? now - earlier : 0; }

}  // namespace

uint64_t unix_ms_now() {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::system_clock::now().time_since_epoch())
                      .count();
  return ms < 0 ? 0 : static_cast<uint64_t>(ms);
}

void watchdog_heartbeat() { g_heartbeat_ms.exchange(unix_ms_now()); }

uint64_t heartbeat_ms() { return g_heartbeat_ms.load(); }

// Heartbeat 10,000 checked at 12,500 has a lag of 2,500, so the freeze is reported as 2.5 s and
// dated back to 10,000. At 42,500 the reminder says 32 s. A heartbeat of 50,000 seen at 50,200
// ends it with 40.2 s.
std::optional<std::string> WatchdogState::beat(uint64_t now_ms, uint64_t heartbeat) {
  const uint64_t lag = elapsed(now_ms, heartbeat);
  if (!stuck_) {
    if (lag < kStuckAfterMs) return std::nullopt;
    stuck_ = true;
    stuck_since_ = now_ms - lag;
    last_report_ = now_ms;
    return fmt::format("!!! WINDOW STUCK - not answering for {:.1f} s (still waiting...)", lag / 1000.0);
  }
  const uint64_t stuck_for = elapsed(now_ms, stuck_since_);
  if (lag < kAnsweringBelowMs) {
    stuck_ = false;
    return fmt::format("!!! window answering again - it was stuck for {:.1f} s", stuck_for / 1000.0);
  }
  if (elapsed(now_ms, last_report_) >= kRemindEveryMs) {
    last_report_ = now_ms;
    return fmt::format("!!! still stuck - {} s so far", stuck_for / 1000);
  }
  return std::nullopt;
}

void start_ui_watchdog() {
  std::thread([] {
    WatchdogState state;
    for (;;) {
      std::this_thread::sleep_for(kBeat);
      if (auto line = state.beat(unix_ms_now(), heartbeat_ms())) write_diag_line(*line);
    }
  }).detach();
}

}  // namespace velmo::diag
