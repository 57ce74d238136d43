/*
 * Makes the network settings for a run: the production clocks, thread starter and probe address,
 * which a test value can then redirect to loopback. The redirect starts from the production
 * settings and replaces the discovery part alone, so clocks and time-outs are the same in both
 * cases.
 */
#include "netlib/net_options.hpp"

#include <fmt/format.h>

#include <charconv>
#include <chrono>
#include <system_error>
#include <thread>

#include "util/loopback_url.hpp"

#ifndef VELMO_NET_PROBE
#error "VELMO_NET_PROBE names the address whose route gives this computer's own address"
#endif

namespace velmo::netlib {

namespace {

constexpr std::string_view kLoopbackPrefix = "127.0.0.1:";

std::optional<uint16_t> loopback_port(std::string_view value) {
  if (!value.starts_with(kLoopbackPrefix)) return std::nullopt;
  value.remove_prefix(kLoopbackPrefix.size());
  uint16_t port = 0;
  const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), port);
  // The whole rest must be a number that fits 16 bits: "80x" stops before the end, and "70000" is
  // out of range.
  if (ec != std::errc() || end != value.data() + value.size() || value.empty()) return std::nullopt;
  return port;
}

}  // namespace

NetOptions default_net_options() {
  NetOptions options;
  options.discovery.probe_ip = VELMO_NET_PROBE;
  options.unix_now = [] {
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
  };
  // A steady clock, so that setting the computer's time does not change the measured age.
  options.monotonic_now = [] { return std::chrono::steady_clock::now(); };
  options.start_thread = [](std::function<void()> body) {
    // A thread the system refuses costs only this run: queued plays go with
    // a later flush, and the next join prefetches again.
    try {
      // Detached, so nobody can join it: whoever needs to know that the work has ended must learn
      // it from `body` itself.
      std::thread(std::move(body)).detach();
      return true;
    } catch (const std::system_error&) {
      return false;
    }
  };
  return options;
}

std::pair<NetOptions, std::string> net_options_for(std::optional<std::string_view> test_net) {
  NetOptions options = default_net_options();
  // Only an unset variable keeps the production settings; an empty value goes on and is refused.
  if (!test_net) return {std::move(options), ""};
  const auto port = loopback_port(*test_net);
  // Replaced before the port is judged, so a refused value is kept off the network as well.
  options.discovery.destinations = {std::string(kNowhereIp)};
  options.discovery.port = port.value_or(kNowherePort);
  options.discovery.probe_ip = std::string(kNowhereIp);
  if (!port)
    return {std::move(options), fmt::format("VELMO_TEST_NET refused: only 127.0.0.1:{{port}} is accepted; "
                                            "music-server discovery goes to {}:{} only",
                                            kNowhereIp, kNowherePort)};
  return {std::move(options), fmt::format("VELMO_TEST_NET: music-server discovery goes to 127.0.0.1:{} only", *port)};
}

}  // namespace velmo::netlib
