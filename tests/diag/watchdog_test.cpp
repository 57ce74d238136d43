#include "diag/watchdog.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace velmo::diag {
namespace {

struct Logged {
  uint64_t at_ms;
  std::string line;
};

// Plays the event loop and the watchdog on a fake clock: the loop stamps the
// heartbeat every 500 ms except while blocked and, once free again, at once;
// the watchdog looks every 500 ms, 200 ms after each stamp.
std::vector<Logged> simulate(uint64_t block_from, uint64_t block_ms, uint64_t until) {
  WatchdogState state;
  std::vector<Logged> logged;
  uint64_t heartbeat = 0;
  const uint64_t block_to = block_from + block_ms;
  for (uint64_t now = 0; now <= until; now += 100) {
    const bool blocked = now >= block_from && now < block_to;
    const bool just_freed = now >= block_to && heartbeat < block_to;
    if (!blocked && (now % 500 == 0 || just_freed)) heartbeat = now;
    if (now % 500 == 200)
      if (auto line = state.beat(now, heartbeat)) logged.push_back({now, *line});
  }
  return logged;
}

TEST(Watchdog, FourSecondFreezeIsReportedThenOver) {
  const auto logged = simulate(10100, 4000, 20000);
  ASSERT_EQ(logged.size(), 2u);
  EXPECT_EQ(logged[0].line, "!!! WINDOW STUCK - not answering for 2.7 s (still waiting...)");
  EXPECT_EQ(logged[1].line, "!!! window answering again - it was stuck for 4.2 s");
}

TEST(Watchdog, LongFreezeIsRecalledEveryThirtySeconds) {
  const auto logged = simulate(10100, 65000, 90000);
  ASSERT_EQ(logged.size(), 4u);
  EXPECT_EQ(logged[0].line, "!!! WINDOW STUCK - not answering for 2.7 s (still waiting...)");
  EXPECT_EQ(logged[1].line, "!!! still stuck - 32 s so far");
  EXPECT_EQ(logged[2].line, "!!! still stuck - 62 s so far");
  EXPECT_EQ(logged[3].line, "!!! window answering again - it was stuck for 65.2 s");
}

TEST(Watchdog, ShortStallsChangeNothing) {
  EXPECT_TRUE(simulate(10100, 2000, 20000).empty());
}

// Between 1 s and 2.5 s of lag nothing changes, in either state.
TEST(Watchdog, HysteresisBetweenOneAndTwoAndAHalfSeconds) {
  WatchdogState state;
  EXPECT_FALSE(state.beat(12499, 10000));
  EXPECT_TRUE(state.beat(12500, 10000));  // stuck from 10000
  EXPECT_FALSE(state.beat(13000, 11500));
  EXPECT_FALSE(state.beat(14000, 13000));  // a lag of exactly 1 s is still stuck
  EXPECT_EQ(state.beat(14500, 13600), "!!! window answering again - it was stuck for 4.5 s");
}

TEST(Watchdog, AHeartbeatAheadOfTheClockIsNoLag) {
  WatchdogState state;
  EXPECT_FALSE(state.beat(1000, 50000));
}

TEST(Watchdog, HeartbeatIsTheCurrentUnixTime) {
  watchdog_heartbeat();
  const uint64_t now = unix_ms_now();
  EXPECT_LE(heartbeat_ms(), now);
  EXPECT_GT(heartbeat_ms() + 1000, now);
  EXPECT_GT(now, uint64_t{1'700'000'000'000});
}

}  // namespace
}  // namespace velmo::diag
