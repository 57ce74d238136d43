#pragma once
// Where the client sends, how long it waits and what clock it reads: all
// injectable, so that tests talk to loopback fakes only and run the 30 s
// rules in milliseconds.
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "netlib/discovery.hpp"
#include "netlib/http_get.hpp"

namespace velmo::netlib {

struct NetOptions {
  DiscoveryOptions discovery;
  // A record's answer (join, revision, stat, a play report) comes whole
  // within the read time-out.
  HttpTimeouts http{.whole = {.grace = std::chrono::seconds(20)}};
  // The listing and the play counts: a minute, or longer while they keep
  // coming at a useful rate.
  HttpTimeouts list_http{.whole = {.grace = std::chrono::seconds(60), .min_bytes_per_second = 16 * 1024}};
  // A song download and a cover request wait this long for each read, and
  // must keep up the rate after their first seconds, so that no trickling
  // server holds a download (and the page's request for it) for long.
  HttpTimeouts file_http{.read = std::chrono::seconds(30),
                         .whole = {.grace = std::chrono::seconds(10), .min_bytes_per_second = 16 * 1024}};
  HttpTimeouts cover_http{.read = std::chrono::seconds(15),
                          .whole = {.grace = std::chrono::seconds(10), .min_bytes_per_second = 16 * 1024}};
  // How often a caller looks whether another caller's download of the same
  // song has finished.
  std::chrono::milliseconds download_poll{100};
  // A failed request looks for its server on the network at most this
  // often, for the whole process.
  int64_t rediscovery_gap_s = 30;
  // The start-up prefetch waits this long after the client starts.
  std::chrono::milliseconds prefetch_delay{20000};
  // Background work (play reports, prefetch) runs through these: a thread
  // of its own (false when none could be started), and a wait that, left
  // empty, is the client's own, cut short when the client closes.
  std::function<bool(std::function<void()>)> start_thread;
  std::function<void(std::chrono::milliseconds)> sleep;
  // Unix seconds: the rediscovery's clock and the server log's stamps.
  std::function<int64_t()> unix_now;
  // The song cache index's age is measured on this clock.
  std::function<std::chrono::steady_clock::time_point()> monotonic_now;
};

// The production settings: broadcasts on port 47821, the probe address the
// build names, the system clock.
NetOptions default_net_options();

// The settings for this run, and a line for the diagnostic log ("" when
// there is none). `test_net` is VELMO_TEST_NET: "127.0.0.1:{port}" sends
// every discovery request there alone and probes the own address at
// 127.0.0.1; any other value, empty included, sends discovery to a closed
// loopback port instead, never to the network.
std::pair<NetOptions, std::string> net_options_for(std::optional<std::string_view> test_net);

}  // namespace velmo::netlib
