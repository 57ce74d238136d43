/*
 * Sends requests from a client to loopback servers and checks what each outcome leaves behind: the
 * answer or a sentence for the user, the online flag, and the log. When the server can't be
 * reached, the client searches for it by name through a scripted responder, and a hit changes the
 * saved address and repeats the request. The fixture holds the clock, so the log's stamps and the
 * gap between searches follow from the tests' own numbers. A server or responder has to be running
 * before the client is made, because its port goes into the client's settings.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include "fake_discovery.hpp"
#include "netlib/net_client.hpp"
#include "netlib/server_log.hpp"
#include "quick_options.hpp"
#include "support/fake_http_server.hpp"
#include "support/temp_folder.hpp"

namespace velmo::netlib {
namespace {

using namespace std::chrono_literals;
using test_support::FakeHttpServer;
using test_support::http_answer;
using test_support::read_file;
using testing::DiscoveryResponder;
using testing::eventually;

constexpr int64_t kMarch7 = 1772874300;  // 2026-03-07 09:05 UTC

// Takes a port from a server that is closed again on return, so a connection to it is refused.
uint16_t closed_port(const std::string& address = "127.0.0.1") {
  FakeHttpServer gone(address);
  return gone.port();
}

// A client joined to `server`, whose clock the test sets, discovering
// through a loopback responder.
class ServerGet : public ::testing::Test {
 protected:
  // Replaces the fixture's client, so a reference from an earlier call is no longer valid.
  NetClient& joined_to(const std::string& ip, uint16_t port, uint16_t discovery_port = 9) {
    NetOptions options = testing::quick_options(discovery_port);
    // Reads now_ at the time of the call, so a test can move the clock after the client is made.
    options.unix_now = [this] { return now_; };
    // The space in the token makes its encoding visible in the request.
    Cfg cfg{.mode = "server", .parent = Parent{ip, port, "Den", "tok en"}, .my_id = "id"};
    client_ = std::make_unique<NetClient>(folder_.path(), std::move(cfg), std::vector<QueuedPlay>{}, options);
    return *client_;
  }
  std::string log() const { return read_file(folder_.path() / "server-log.txt"); }

  // The client is declared last and so destroyed first, while the folder and the clock it uses
  // still exist.
  test_support::TempFolder folder_;
  int64_t now_ = kMarch7;
  std::unique_ptr<NetClient> client_;
};

TEST_F(ServerGet, AnswersTheBodyOrASentenceNamingTheServer) {
  FakeHttpServer server;
  auto& client = joined_to("127.0.0.1", server.port());
  struct Case {
    std::string reply;
    ServerAnswer answer;
    bool logged;
  };
  const auto refused = [](uint16_t status, std::string sentence) {
    return std::unexpected(ServerFailure{std::move(sentence), status});
  };
  // A refusal's body plays no part in the sentence. The 404 is answered but not logged, and a
  // connection closed without a byte counts as status 0.
  const Case cases[] = {
      {http_answer("HTTP/1.0 200 OK", "{\"rev\":\"7\"}"), std::string("{\"rev\":\"7\"}"), false},
      {http_answer("HTTP/1.0 401 No", "ignored"), refused(401, "Den no longer allows this computer - JOIN again"), true},
      {http_answer("HTTP/1.0 503 Off", ""),
       refused(503, "Den isn't sharing its library right now (REVUV OZOZUZ > Share on that computer)"), true},
      {http_answer("HTTP/1.0 404 Missing", ""), refused(404, "Den answered 404 (update VELMO ORBA on Den)"), false},
      {"", refused(0, "Den answered 0 (update VELMO ORBA on Den)"), true},  // accepted, closed without a byte
  };
  for (const auto& c : cases) {
    server.reply(c.reply);
    const std::string before = log();
    EXPECT_EQ(client.server_get("/child/rev", "&p=a%2Fb"), c.answer) << c.reply;
    // Even a refusal shows that the server was reached, so the flag stays on.
    EXPECT_TRUE(client.state().online()) << c.reply;
    const std::string line = c.answer ? "" : "2026-03-07 09:05 UTC REVUV OZOZUZ - " + c.answer.error().sentence + "\n";
    EXPECT_EQ(log(), before + (c.logged ? line : "")) << c.reply;
  }
  EXPECT_EQ(client.state().last_error(), "2026-03-07 09:05 UTC REVUV OZOZUZ - Den answered 0 (update VELMO ORBA on Den)");
  // The client encodes the token itself but adds the caller's parameters as they are, so a caller
  // has to encode its own: a%2Fb goes out unchanged.
  EXPECT_EQ(server.requests().front(), "GET /child/rev?t=tok%20en&p=a%2Fb HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n");
}

TEST_F(ServerGet, ATransportFailureTurnsOnlineOffAndIsLogged) {
  FakeHttpServer server;
  server.reply(http_answer("HTTP/1.0 200 OK", ""));
  auto& client = joined_to("127.0.0.1", server.port());
  ASSERT_TRUE(client.server_get("/child/rev", ""));
  // Online has to be on first, or the switch to off below would prove nothing.
  ASSERT_TRUE(client.state().online());

  // A 200 whose body isn't UTF-8 counts as a transport failure, so the failure carries no status
  // at all.
  server.reply(http_answer("HTTP/1.0 200 OK", "\xFF"));
  const std::string sentence = fmt::format(
      "stream did not contain valid UTF-8 - is VELMO ORBA open on Den? (127.0.0.1:{})", server.port());
  EXPECT_EQ(client.server_get("/child/rev", "").error(), (ServerFailure{sentence, std::nullopt}));
  EXPECT_FALSE(client.state().online());
  EXPECT_EQ(log(), "2026-03-07 09:05 UTC REVUV OZOZUZ - " + sentence + "\n");
}

TEST_F(ServerGet, WithoutAServerNothingIsSent) {
  NetClient client(folder_.path(), Cfg{}, {}, testing::quick_options());
  // Set beforehand to show that a request without a server leaves the flag alone.
  client.state().set_online(true);
  EXPECT_EQ(client.server_get("/child/rev", "").error().sentence, "no music server chosen");
  EXPECT_TRUE(client.state().online());
  EXPECT_EQ(client.state().last_error(), "");
}

TEST_F(ServerGet, AServerThatMovedIsFoundByNameSavedAndAskedAgain) {
  FakeHttpServer moved("127.0.0.2");
  moved.reply(http_answer("HTTP/1.0 200 OK", "here"));
  // The first reply is passed over for its name, and the second is the first "Den".
  DiscoveryResponder responder({{"127.0.0.3", "VELMOORBA|1|Other"},
                                {"127.0.0.2", fmt::format("VELMOORBA|{}|Den", moved.port())},
                                {"127.0.0.4", "VELMOORBA|2|Den"}});  // later replies of the name lose
  auto& client = joined_to("127.0.0.1", closed_port(), responder.port());
  EXPECT_EQ(client.server_get("/child/rev", ""), "here");
  EXPECT_TRUE(client.state().online());
  // The failure on the old address isn't logged, since the second request succeeded.
  EXPECT_EQ(log(), "");
  // The token is carried over from the old entry; the responder's reply has just a port and a
  // name.
  const Parent expected{"127.0.0.2", moved.port(), "Den", "tok en"};
  EXPECT_EQ(client.state().cfg_snapshot().parent, expected);
  // The comma after the port keeps a longer number that begins with the same digits from matching.
  EXPECT_NE(read_file(folder_.path() / "net.json").find(fmt::format("\"port\": {},", moved.port())),
            std::string::npos);
}

TEST_F(ServerGet, TheSearchRunsAtMostOncePerGapForTheProcess) {
  DiscoveryResponder responder({{"127.0.0.2", "VELMOORBA|1|Someone else"}});
  auto& client = joined_to("127.0.0.1", closed_port(), responder.port());
  // Each pair gives the seconds since the start and the total of searches by then. The search at
  // 30 sets a new stamp, so 59 is one second short and 60 searches again.
  const std::pair<int64_t, size_t> steps[] = {
      {0, 1},    // the first failure may search at once
      {10, 1},   // 10 s later: not again
      {29, 1},
      {30, 2},   // 30 s after the stamp: again
      {20, 2},   // a clock set back behind the stamp: not until it passes it by 30 s
      {59, 2},
      {60, 3},
  };
  for (const auto& [after, expected] : steps) {
    now_ = kMarch7 + after;
    EXPECT_FALSE(client.server_get("/child/rev", ""));
    // Waits for the total, as the responder may count a search slightly after the request has
    // returned.
    EXPECT_TRUE(eventually([&] { return responder.searches() == expected; })) << after;
  }
  EXPECT_FALSE(client.state().online());
}

TEST_F(ServerGet, AServerFoundWhereItWasIsNotAskedTwice) {
  FakeHttpServer server("127.0.0.2");
  // The bad byte fails the request and so starts a search, although the server is running.
  server.reply(http_answer("HTTP/1.0 200 OK", "\xFF"));
  DiscoveryResponder responder({{"127.0.0.2", fmt::format("VELMOORBA|{}|Den", server.port())}});
  auto& client = joined_to("127.0.0.2", server.port(), responder.port());
  EXPECT_FALSE(client.server_get("/child/rev", ""));
  EXPECT_TRUE(eventually([&] { return responder.searches() == 1; }));
  // The search gave the address that had just failed, so the request isn't repeated.
  EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(ServerGet, TheLogStartsAfreshOnlyAboveItsLimit) {
  auto& client = joined_to("127.0.0.1", 1);
  const auto file = folder_.path() / "server-log.txt";
  // At exactly the limit the line is still appended; one byte more and the old text is replaced by
  // the new line alone.
  for (const uint64_t size : {kServerLogLimit, kServerLogLimit + 1}) {
    test_support::write_file(file, std::string(size, 'x'));
    client.log("/song.mp3", "gone");
    const std::string line = "2026-03-07 09:05 UTC /song.mp3 - gone\n";
    EXPECT_EQ(read_file(file), size > kServerLogLimit ? line : std::string(size, 'x') + line) << size;
  }
  // Times before 1970 are stamped as its first minute, not as the last of 1969.
  EXPECT_EQ(server_log_stamp(-5), "1970-01-01 00:00 UTC");
}

}  // namespace
}  // namespace velmo::netlib
