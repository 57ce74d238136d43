// The client's background work on real threads: closing the client cuts
// its waits short and outlives none of it.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "netlib/background_work.hpp"
#include "netlib/net_client.hpp"
#include "netlib/net_options.hpp"
#include "netlib/prefetch.hpp"
#include "support/temp_folder.hpp"

namespace velmo::netlib {
namespace {

using namespace std::chrono_literals;

TEST(BackgroundWork, ClosingCutsAWaitShortAndWaitsForTheTask) {
  BackgroundWork work(default_net_options().start_thread, nullptr);
  std::atomic<bool> waiting = false;
  std::atomic<bool> paused_to_the_end = true;
  std::atomic<bool> done = false;
  work.start([&] {
    waiting = true;
    paused_to_the_end = work.pause(std::chrono::hours(1));
    done = true;
  });
  while (!waiting) std::this_thread::yield();
  work.close_and_wait();
  EXPECT_TRUE(done);
  EXPECT_FALSE(paused_to_the_end);

  bool ran = false;
  work.start([&] { ran = true; });
  EXPECT_FALSE(ran) << "nothing starts once closing has begun";
}

TEST(BackgroundWork, ARefusedThreadIsNotWaitedFor) {
  BackgroundWork work([](std::function<void()>) { return false; }, nullptr);
  work.start([] {});
  work.close_and_wait();
}

// A client dropped while its start-up prefetch still waits: the wait ends
// and the task never reaches the freed client (the sanitizers' build
// would report it).
TEST(BackgroundWork, AClientClosedDuringTheStartUpPrefetchWaitsOnlyForItsEnd) {
  test_support::TempFolder folder;
  Cfg cfg{.mode = "server", .parent = Parent{"127.0.0.1", 9, "Den", "tok"}, .my_id = "id"};
  auto client = std::make_unique<NetClient>(folder.path(), std::move(cfg), std::vector<QueuedPlay>{},
                                            default_net_options());
  prefetch_after_start(*client);
  client.reset();
}

}  // namespace
}  // namespace velmo::netlib
