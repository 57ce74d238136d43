/*
 * Runs net_join_task from a NetClient in local mode with an older parent against a scripted
 * loopback server, then compares the returned status or error with the config left behind. Only
 * the exact status "allowed" may replace the parent and switch the mode to "server"; other answers
 * hand back their status or a sentence and leave the config as it was. The join helper scripts the
 * reply before it starts the join. Joins within one test share the client, so config changes carry
 * over from one to the next unless the test resets them.
 */
#include "netlib/join.hpp"

#include <gtest/gtest.h>

#include "quick_options.hpp"
#include "support/env_var.hpp"
#include "support/fake_http_server.hpp"
#include "support/temp_folder.hpp"

namespace velmo::netlib {
namespace {

using test_support::FakeHttpServer;
using test_support::http_answer;
using test_support::read_file;

class Join : public ::testing::Test {
 protected:
  Join() {
    Cfg cfg{.mode = "local", .parent = earlier_, .cache_mb = 300, .my_id = "id 1"};
    client_ = std::make_unique<NetClient>(folder_.path(), cfg, std::vector<QueuedPlay>{}, testing::quick_options());
  }
  Result<std::string> join(const std::string& reply) {
    server_.reply(reply);
    return net_join_task(*client_, "127.0.0.1", server_.port(), "Given");
  }
  Cfg cfg() const { return client_->state().cfg_snapshot(); }

  // The literal is split because "c" is a hex digit: in one piece, the escape \xBC would run on
  // into "che".
  test_support::EnvVar computer_{"COMPUTERNAME", "K\xC3\xBC" "che PC"};
  test_support::TempFolder folder_;
  FakeHttpServer server_;
  const Parent earlier_{"10.0.0.9", 1, "Earlier", "old"};
  // Declared last, so the client is destroyed first, while its data folder still exists.
  std::unique_ptr<NetClient> client_;
};

TEST_F(Join, OnlyAllowedStoresTheServerAndSwitchesToIt) {
  struct Case {
    std::string body;
    std::string status;
    std::optional<Parent> stored;  // none: nothing changes
  };
  const uint16_t port = server_.port();
  const Case cases[] = {
      {R"({"status": "allowed", "token": "t1", "name": "Den", "x": 1})", "allowed",
       Parent{"127.0.0.1", port, "Den", "t1"}},
      {R"({"status": "allowed", "name": "Den"})", "allowed", Parent{"127.0.0.1", port, "Den", ""}},
      {R"({"status": "allowed", "token": 5, "name": ""})", "allowed", Parent{"127.0.0.1", port, "", ""}},
      {R"({"status": "allowed", "token": "t", "name": 7})", "allowed", Parent{"127.0.0.1", port, "Given", "t"}},
      {R"({"status": "Allowed", "token": "t"})", "Allowed", std::nullopt},
      {R"({"status": "allowed ", "token": "t"})", "allowed ", std::nullopt},
      {R"({"status": "pending"})", "pending", std::nullopt},
      {R"({"status": "full"})", "full", std::nullopt},
      {R"({"status": 1})", "", std::nullopt},
      {"[]", "", std::nullopt},
      {"null", "", std::nullopt},
      {" {} ", "", std::nullopt},
  };
  for (const auto& c : cases) {
    // Puts back the parent and mode that an allowed case replaced, so that the next case is judged
    // alone. The guard is a temporary, gone at the end of the statement, so the lock isn't held
    // during the join.
    client_->state().lock_cfg().cfg() = Cfg{.mode = "local", .parent = earlier_, .cache_mb = 300, .my_id = "id 1"};
    EXPECT_EQ(join(http_answer("HTTP/1.0 200 OK", c.body)), c.status) << c.body;
    EXPECT_EQ(cfg().parent, c.stored.value_or(earlier_)) << c.body;
    EXPECT_EQ(cfg().mode, c.stored ? "server" : "local") << c.body;
    EXPECT_EQ(cfg().cache_mb, 300u);
    EXPECT_EQ(cfg().my_id, "id 1");
  }
  // The last join written was the one with the given name.
  EXPECT_NE(read_file(folder_.path() / "net.json").find("\"name\": \"Given\""), std::string::npos);
}

TEST_F(Join, RefusalsAndFaultsAreSentencesThatChangeNothing) {
  // The stray x is the 23rd byte of its body, hence column 23. The 401 case carries an allowed
  // body, which must not count. An empty reply has no status line and reads as status 0.
  const std::pair<std::string, std::string> cases[] = {
      {http_answer("HTTP/1.0 200 OK", R"({"status": "allowed"} x)"),
       "syntax error while parsing value - invalid literal; last read: '\"allowed\"} x'; expected end of input at "
       "line 1 column 23"},
      {http_answer("HTTP/1.0 200 OK", "\xEF\xBB\xBF{}"),
       "syntax error while parsing value - unexpected byte-order mark at line 1 column 1"},
      {http_answer("HTTP/1.0 401 No", R"({"status": "allowed"})"), "Given answered 401"},
      {http_answer("HTTP/1.0 503 Off", ""), "Given isn't sharing its library (REVUV OZOZUZ is off there)"},
      {"", "Given answered 0"},
  };
  for (const auto& [reply, sentence] : cases) {
    auto answer = join(reply);
    ASSERT_FALSE(answer) << reply;
    EXPECT_EQ(answer.error(), sentence);
  }
  // Nothing is expected to listen on port 1, so the connection is refused; 111 is Linux's number
  // for that error.
  EXPECT_EQ(net_join_task(*client_, "127.0.0.1", 1, "Given"),
            fail("can't reach 127.0.0.1 (Connection refused (os error 111))"));
  EXPECT_EQ(cfg().parent, earlier_);
  EXPECT_EQ(cfg().mode, "local");
  // A join neither logs nor changes the flag.
  EXPECT_FALSE(client_->state().online());
  EXPECT_EQ(client_->state().last_error(), "");
  EXPECT_FALSE(std::filesystem::exists(folder_.path() / "server-log.txt"));
}

TEST_F(Join, AsksWithTheEncodedIdentityAndNameThenPendingTurnsToAllowed) {
  EXPECT_EQ(join(http_answer("HTTP/1.0 200 OK", R"({"status": "pending"})")), "pending");
  EXPECT_EQ(join(http_answer("HTTP/1.0 200 OK", R"({"status": "allowed", "token": "t"})")), "allowed");
  EXPECT_TRUE(client_->server_mode_active());
  EXPECT_EQ(client_->server_name(), "Given");
  // Index 1 is the second join's request. The space becomes %20 and the two UTF-8 bytes of the u
  // umlaut become %C3%BC.
  EXPECT_EQ(server_.requests().at(1),
            "GET /child/join?id=id%201&name=K%C3%BCche%20PC HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n");
}

}  // namespace
}  // namespace velmo::netlib
