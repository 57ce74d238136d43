#pragma once
// The client's settings for tests: discovery only towards a loopback
// responder (this computer being 127.0.0.1), every wait a fraction of the
// real one, and background work (play reports, prefetch) run at once on the
// caller's thread, so that none outlives the test's client.
#include <chrono>
#include <cstdint>
#include <functional>

#include "netlib/net_options.hpp"

namespace velmo::netlib::testing {

inline NetOptions quick_options(uint16_t discovery_port = 9) {
  using namespace std::chrono_literals;
  NetOptions options = default_net_options();
  options.discovery = {.destinations = {"127.0.0.1"}, .port = discovery_port, .probe_ip = "127.0.0.1",
                       .spacing = 50ms, .window = 180ms, .wait = 25ms};
  options.http = {.connect = 500ms, .read = 500ms};
  options.start_thread = [](std::function<void()> body) {
    body();
    return true;
  };
  options.sleep = [](std::chrono::milliseconds) {};
  return options;
}

}  // namespace velmo::netlib::testing
