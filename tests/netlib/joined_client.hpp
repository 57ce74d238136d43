/*
 * Supplies canned answers, a filter over the requests a server received, and a fixture whose
 * joined() builds the client. Call joined() before leave_server() or any other use of client_,
 * which is null until then. The client's options call back into the fixture: time moves only when
 * a test changes now_, and a sleep is recorded and returns without waiting.
 */
#pragma once
// A client joined to a scripted loopback server named "Den" in a private
// data folder, with its clock and its sleeps in the test's hands.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "netlib/net_client.hpp"
#include "quick_options.hpp"
#include "support/fake_http_server.hpp"
#include "support/temp_folder.hpp"

namespace velmo::netlib::testing {

inline std::string ok_answer(const std::string& body) { return test_support::http_answer("HTTP/1.0 200 OK", body); }
inline std::string status_answer(int status) {
  return test_support::http_answer(fmt::format("HTTP/1.0 {} Whatever", status), "");
}

// The requests whose target starts with `start` ("GET /child/play"), in order.
inline std::vector<std::string> requests_to(const test_support::FakeHttpServer& server, std::string_view start) {
  std::vector<std::string> out;
  // Keeps method and target only: "GET /a?b=1 HTTP/1.0..." becomes "GET /a?b=1".
  for (const auto& r : server.requests())
    if (r.starts_with(start)) out.push_back(r.substr(0, r.find(" HTTP/")));
  return out;
}

class JoinedClient : public ::testing::Test {
 protected:
  NetClient& joined(uint16_t port, std::vector<QueuedPlay> queue = {}, uint64_t cache_mb = 1024) {
    NetOptions options = quick_options();
    options.download_poll = std::chrono::milliseconds(5);
    options.unix_now = [this] { return now_; };
    // The span is recorded before the hook runs, so on_sleep_ already sees it in slept_ and can
    // change the test's state in the middle of a wait.
    options.sleep = [this](std::chrono::milliseconds span) {
      slept_.push_back(span);
      if (on_sleep_) on_sleep_();
    };
    Cfg cfg{.mode = "server", .parent = Parent{"127.0.0.1", port, "Den", "tok"}, .cache_mb = cache_mb, .my_id = "id"};
    client_ = std::make_unique<NetClient>(folder_.path(), std::move(cfg), std::move(queue), options);
    std::filesystem::create_directories(cache_folder(folder_.path()));
    return *client_;
  }
  void leave_server() {
    Cfg copy;
    {
      // The inner scope releases the lock before save_cfg runs on the copy.
      auto guard = client_->state().lock_cfg();
      guard.cfg().mode = "local";
      copy = guard.cfg();
    }
    client_->state().save_cfg(copy);
  }
  const std::filesystem::path& data() const { return folder_.path(); }

  test_support::TempFolder folder_;
  std::unique_ptr<NetClient> client_;
  int64_t now_ = 1'700'000'000;
  std::vector<std::chrono::milliseconds> slept_;
  std::function<void()> on_sleep_;
};

}  // namespace velmo::netlib::testing
