// The prefetch of most-played songs through a scripted loopback server,
// with the clock, the start-up delay and the threads in the test's hands.
#include "netlib/prefetch.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "joined_client.hpp"

namespace velmo::netlib {
namespace {

using test_support::FakeHttpServer;

class Prefetch : public testing::JoinedClient {
 protected:
  // Every song the server is asked about: a stat, then a small file.
  void serve_songs(FakeHttpServer& server) {
    // The size agrees with the five bytes that the file request answers.
    server.reply_to("/child/stat", testing::ok_answer(R"({"mtime":1,"size":5})"));
    server.reply_to("/child/file", testing::ok_answer("12345"));
  }
  // The songs asked about, in order ("p1" for "/child/stat?t=tok&p=p1").
  static std::vector<std::string> asked(const FakeHttpServer& server) {
    std::vector<std::string> out;
    // The path is the last parameter, so the rest of the text after "&p=" is the song.
    for (const auto& r : testing::requests_to(server, "GET /child/stat?")) out.push_back(r.substr(r.find("&p=") + 3));
    return out;
  }
  // Sets the file's length without writing its contents, so a cache of some 700 MB can be had at
  // once.
  void fill_cache(uint64_t bytes) {
    const auto file = cache_folder(data()) / "filler";
    std::ofstream(file).close();
    std::filesystem::resize_file(file, bytes);
  }
};

TEST_F(Prefetch, FetchesTheLastWeeksSongsMostPlayedFirst) {
  FakeHttpServer server;
  auto& client = joined(server.port());
  // 604800 seconds are seven days of 86400.
  const int64_t cutoff = now_ - 604800;
  // p1 was played exactly at the cutoff and counts; "old", one second earlier, is left out despite
  // its 99 plays. A time ahead of the clock counts too. Equal counts keep the server's order: p2
  // before p4 with 9, p1 before p3 with 5.
  server.reply_to("/child/plays",
                  testing::ok_answer(fmt::format(R"([["p1",5,{}],["p2",9,{}],["old",99,{}],["p3",5,{}],["p4",9,{}],["neg",-1,{}]])",
                                                 cutoff, now_, cutoff - 1, now_ + 1000, now_, now_)));
  serve_songs(server);
  prefetch_top_played(client);
  EXPECT_EQ(asked(server), (std::vector<std::string>{"p2", "p4", "p1", "p3", "neg"}));
  EXPECT_EQ(testing::requests_to(server, "GET /child/file?").size(), 5u);
}

TEST_F(Prefetch, TakesAtMostFourHundredSongs) {
  FakeHttpServer server;
  auto& client = joined(server.port());
  std::string plays = "[";
  // The counts fall from 1000 to 551, so the server's order is already the ranking and the 400th
  // song is s399.
  for (int i = 0; i < 450; ++i) plays += fmt::format(R"({}["s{}",{},{}])", i ? "," : "", i, 1000 - i, now_);
  server.reply_to("/child/plays", testing::ok_answer(plays + "]"));
  serve_songs(server);
  prefetch_top_played(client);
  const auto songs = asked(server);
  ASSERT_EQ(songs.size(), 400u);
  EXPECT_EQ(songs.back(), "s399");
}

TEST_F(Prefetch, StopsAtSeventyPercentOfTheCacheLimit) {
  // 70 percent of 1024 MiB is 751619276.8 bytes, cut to a whole number.
  EXPECT_EQ(prefetch_threshold(1024), 751619276u);
  EXPECT_EQ(prefetch_threshold(256), 187904819u);
  // 7340032 is seven tenths of a MiB times ten. At the largest limit the product doesn't fit 64
  // bits, so it is worked out in 128.
  EXPECT_EQ(prefetch_threshold(UINT64_MAX), static_cast<unsigned __int128>(UINT64_MAX) * 7340032 / 10);

  FakeHttpServer server;
  auto& client = joined(server.port());
  server.reply_to("/child/plays", testing::ok_answer(fmt::format(R"([["a",2,{}],["b",1,{}]])", now_, now_)));
  serve_songs(server);
  // A cache that is exactly at the threshold already stops the prefetch.
  fill_cache(751619276);
  prefetch_top_played(client);
  EXPECT_TRUE(asked(server).empty());

  // One byte below: one song, and the cache is measured again before the next.
  fill_cache(751619275);
  prefetch_top_played(client);
  // The five bytes of "a" bring the cache to 751619280, past the threshold, so "b" isn't asked
  // about.
  EXPECT_EQ(asked(server), std::vector<std::string>{"a"});
}

TEST_F(Prefetch, StopsAtTheFirstFailureOrWhenThePlayerLeavesTheServer) {
  FakeHttpServer server;
  auto& client = joined(server.port());
  server.reply_to("/child/plays", testing::ok_answer(fmt::format(R"([["a",2,{}],["b",1,{}]])", now_, now_)));
  server.reply_to("/child/stat", testing::ok_answer(R"({"mtime":1,"size":5})"));
  server.reply_to("/child/file", testing::status_answer(500));
  prefetch_top_played(client);
  EXPECT_EQ(asked(server), std::vector<std::string>{"a"});

  server.reply_to("/child/file", testing::ok_answer("12345"));
  // Leaves while the first song is being fetched, so the check before "b" has to notice it.
  server.on_request([this](const std::string& request) {
    if (request.starts_with("GET /child/file?")) leave_server();
  });
  prefetch_top_played(client);
  // "a" is asked about again because its first download failed; "b" is reached in neither run.
  EXPECT_EQ(asked(server), (std::vector<std::string>{"a", "a"}));
}

TEST_F(Prefetch, AsksNothingWhenNotJoinedOrTheCountsCannotBeRead) {
  FakeHttpServer server;
  auto& client = joined(server.port());
  // The fraction in 2.0 makes the counts unreadable, so the one request is the one for the counts.
  server.reply_to("/child/plays", testing::ok_answer(fmt::format(R"([["a",2.0,{}]])", now_)));
  prefetch_top_played(client);
  EXPECT_EQ(server.requests().size(), 1u);
  leave_server();
  prefetch_top_played(client);
  // Still the request from before: once the server is left, not even the counts are asked for.
  EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(Prefetch, RunsTwentySecondsAfterStartIfJoinedThenAndAtOnceAfterAJoin) {
  FakeHttpServer server;
  auto& client = joined(server.port());
  server.reply_to("/child/plays", testing::ok_answer("[]"));
  prefetch_after_join(client);
  EXPECT_TRUE(slept_.empty());
  EXPECT_EQ(testing::requests_to(server, "GET /child/plays").size(), 1u);

  prefetch_after_start(client);
  // The delay is recorded instead of waited for, and the join before it had added none.
  EXPECT_EQ(slept_, std::vector<std::chrono::milliseconds>{std::chrono::seconds(20)});
  EXPECT_EQ(testing::requests_to(server, "GET /child/plays").size(), 2u);

  // Joined when the delay begins but not when it ends, so the state has to be looked at again
  // after the sleep; the total stays at two requests.
  on_sleep_ = [this] { leave_server(); };
  prefetch_after_start(client);
  EXPECT_EQ(server.requests().size(), 2u);
}

}  // namespace
}  // namespace velmo::netlib
