// Play reports through a scripted loopback server: the flush's walk and its
// file, overlapping flushes, and the server's play counts.
#include <gtest/gtest.h>

#include <thread>

#include "joined_client.hpp"

namespace velmo::netlib {
namespace {

using test_support::FakeHttpServer;
using test_support::read_file;

class PlayReports : public testing::JoinedClient {
 protected:
  std::string queue_file() const { return read_file(data() / "server-plays.json"); }
  // The question mark in the prefix keeps requests for /child/plays out of the list.
  std::vector<std::string> sent(const FakeHttpServer& server) const {
    return testing::requests_to(server, "GET /child/play?");
  }
};

TEST_F(PlayReports, AnEmptyQueueSendsNothingAndWritesAnEmptyList) {
  FakeHttpServer server;
  // The file is written even though there was nothing to send.
  joined(server.port()).flush_plays();
  EXPECT_TRUE(server.requests().empty());
  EXPECT_EQ(queue_file(), "[]");
}

TEST_F(PlayReports, StopsAtTheFirstFailureAndKeepsTheRestAheadOfNewPlays) {
  FakeHttpServer server;
  auto& client = joined(server.port(), {{"A", 1}, {"B", 2}, {"C", 3}});
  // The replies are used in turn: A gets this one and B the 503 after it, which ends the walk
  // before C.
  server.reply_to("/child/play", testing::ok_answer("ok"));
  server.reply_to("/child/play", testing::status_answer(503));
  client.flush_plays();
  EXPECT_EQ(sent(server), (std::vector<std::string>{"GET /child/play?t=tok&p=A&ts=1", "GET /child/play?t=tok&p=B&ts=2"}));
  // B stays because a report leaves the queue only once it is answered for; the failed one is sent
  // again by the next flush.
  EXPECT_EQ(client.state().play_queue(), (std::vector<QueuedPlay>{{"B", 2}, {"C", 3}}));
  EXPECT_EQ(queue_file(), R"([["B",2],["C",3]])");
  EXPECT_NE(client.state().last_error().find("isn't sharing its library right now"), std::string::npos);
  EXPECT_NE(read_file(data() / "server-log.txt").find("isn't sharing"), std::string::npos);

  // A play queued now goes behind the two that wait; all three go out.
  server.reply_to("/child/play", testing::ok_answer(""));
  now_ = -5;  // a clock before 1970 stamps 0
  client.queue_play_report("D");
  EXPECT_EQ(sent(server).back(), "GET /child/play?t=tok&p=D&ts=0");
  // Two from the first flush, A and B, then B again, C and D. The single reply set above serves
  // those last three.
  EXPECT_EQ(sent(server).size(), 5u);
  EXPECT_EQ(queue_file(), "[]");
}

TEST_F(PlayReports, DropsAReportTheServerDoesNotKnowAndGoesOn) {
  FakeHttpServer server;
  auto& client = joined(server.port(), {{"gone", 1}, {"next", 2}});
  // A 404 speaks of this one report, not of the server, so the flush drops it and goes on, where a
  // 503 would stop it.
  server.reply_to("/child/play", testing::status_answer(404));
  server.reply_to("/child/play", testing::ok_answer(""));
  client.flush_plays();
  EXPECT_EQ(sent(server).size(), 2u);
  EXPECT_TRUE(client.state().play_queue().empty());
  EXPECT_EQ(queue_file(), "[]");
  EXPECT_FALSE(std::filesystem::exists(data() / "server-log.txt"));
}

TEST_F(PlayReports, WritesPathsAsPlainTextAndSendsThemEncoded) {
  FakeHttpServer server;
  auto& client = joined(server.port(), {{"D:\\Mü sic\\a+b%\"\n.mp3", -3}});
  // The failure keeps the report in the queue, so that its form in the file can be compared with
  // its form in the request.
  server.reply_to("/child/play", testing::status_answer(500));
  client.flush_plays();
  // The ü goes out as its two UTF-8 bytes, a space as %20 and a plus as %2B.
  EXPECT_EQ(sent(server), std::vector<std::string>{"GET /child/play?t=tok&p=D%3A%5CM%C3%BC%20sic%5Ca%2Bb%25%22%0A.mp3&ts=-3"});
  EXPECT_EQ(queue_file(), "[[\"D:\\\\Mü sic\\\\a+b%\\\"\\n.mp3\",-3]]");
  // Reading the file back has to give the very path and time that are still queued.
  EXPECT_EQ(read_play_queue(queue_file()), client.state().play_queue());
}

TEST_F(PlayReports, OverlappingFlushesSendEachReportOnce) {
  FakeHttpServer server;
  std::vector<QueuedPlay> queue;
  for (int i = 0; i < 20; ++i) queue.push_back({fmt::format("song{}", i), i});
  auto& client = joined(server.port(), queue);
  server.reply_to("/child/play", testing::ok_answer(""));
  {
    // The threads are joined at the end of this block, so the checks below see finished flushes.
    std::jthread first([&] { client.flush_plays(); });
    std::jthread second([&] { client.flush_plays(); });
    std::jthread third([&] { client.queue_play_report("late"); });
  }
  auto requests = sent(server);
  // The order across threads isn't fixed. Sorting puts equal requests side by side, where
  // adjacent_find would meet a report sent twice; 20 queued and one late make 21.
  std::ranges::sort(requests);
  EXPECT_EQ(requests.size(), 21u);
  EXPECT_EQ(std::ranges::adjacent_find(requests), requests.end());
  EXPECT_EQ(queue_file(), "[]");
}

TEST_F(PlayReports, CountsComeFromTheServerAfterTheQueueWentOut) {
  FakeHttpServer server;
  auto& client = joined(server.port(), {{"A", 1}});
  server.reply_to("/child/play", testing::ok_answer(""));
  server.reply_to("/child/plays", testing::ok_answer(R"([["A",2,1],["B",-1,0]])"));
  const auto counts = client.server_play_counts();
  ASSERT_TRUE(counts) << counts.error();
  // A negative count is passed on as the server gave it.
  EXPECT_EQ(*counts, (std::vector<records::PlayStat>{{"A", 2, 1}, {"B", -1, 0}}));
  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 2u);
  // The trailing space ends the request's target, so nothing may follow the time. The report goes
  // first so that the counts asked for next can include it.
  EXPECT_TRUE(requests[0].starts_with("GET /child/play?t=tok&p=A&ts=1 "));
  EXPECT_TRUE(requests[1].starts_with("GET /child/plays?t=tok "));

  // A fraction, a fourth member or a byte-order mark fails the whole answer; no partial counts
  // come back.
  for (const std::string bad : {R"([["A",3.0,1]])", R"([["A",3,1,1]])", "\xEF\xBB\xBF[]"}) {
    server.reply_to("/child/plays", testing::ok_answer(bad));
    EXPECT_FALSE(client.server_play_counts()) << bad;
  }
  server.reply_to("/child/plays", testing::status_answer(401));
  EXPECT_EQ(client.server_play_counts().error(), "Den no longer allows this computer - JOIN again");
}

}  // namespace
}  // namespace velmo::netlib
