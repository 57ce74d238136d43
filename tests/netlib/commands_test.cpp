// The music-server rows of the command table, through the dispatcher.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <future>

#include "fake_discovery.hpp"
#include "main/command_table.hpp"
#include "main/dispatcher.hpp"
#include "netlib/net_client.hpp"
#include "quick_options.hpp"
#include "support/env_var.hpp"
#include "support/fake_http_server.hpp"
#include "support/temp_folder.hpp"

namespace velmo::netlib {
namespace {

using test_support::http_answer;

// Members are destroyed in reverse order, so client_ goes first, while the dispatcher, services
// and folder it was started with still exist. computer_ comes first so that COMPUTERNAME is
// already set when a client starts.
class NetCommands : public ::testing::Test {
 protected:
  // Turns the dispatcher's callback into a plain return value: the callback fulfils a promise and
  // this thread blocks on its future. Success gives the command's JSON text, failure the error
  // behind "rejected: ", so a test can compare either with one string. The callback holds answer
  // by reference, which the wait keeps in scope until the result is in.
  std::string call(const std::string& name, const std::string& args = "{}") {
    std::promise<command::CommandResult> answer;
    auto done = answer.get_future();
    EXPECT_TRUE(dispatcher_.dispatch({name, args, false, "main"}, [&](command::CommandResult r) { answer.set_value(r); }));
    auto r = done.get();
    return r ? *r : "rejected: " + r.error();
  }
  // Not part of the fixture's set-up, so that a test can also run the commands with no client at
  // all.
  void start(uint16_t discovery_port = 9) {
    client_ = netlib_start(app_, folder_.path(), testing::quick_options(discovery_port));
  }

  test_support::EnvVar computer_{"COMPUTERNAME", "Attic"};
  test_support::TempFolder folder_;
  command::AppServices app_;
  main::Dispatcher dispatcher_{app_, main::command_table(), 1, 1};
  std::unique_ptr<NetClient> client_;
};

TEST_F(NetCommands, FindJoinAndSwitch) {
  test_support::FakeHttpServer server("127.0.0.2");
  testing::DiscoveryResponder responder({{"127.0.0.2", fmt::format("VELMOORBA|{}|Den\n", server.port())}});
  start(responder.port());
  // Nothing has been joined yet, so there is no server to switch to; the same command succeeds
  // further down, after the join.
  EXPECT_EQ(call("net_server"), "rejected: join a music server first");
  EXPECT_EQ(call("net_find"), fmt::format(R"([{{"ip":"127.0.0.2","port":{},"name":"Den\n"}}])", server.port()));

  const std::string join_args = fmt::format(R"({{"ip":"127.0.0.2","port":{},"name":"Den"}})", server.port());
  server.reply(http_answer("HTTP/1.0 200 OK", R"({"status":"pending"})"));
  EXPECT_EQ(call("net_join", join_args), R"("pending")");
  server.reply(http_answer("HTTP/1.0 200 OK", R"({"status":"allowed","token":"secret"})"));
  EXPECT_EQ(call("net_join", join_args), R"("allowed")");
  // 70000 does not fit a 16-bit port, whose largest value is 65535. Comparing the first 31
  // characters pins the refusal and the argument's name but not the rest of the wording.
  EXPECT_EQ(call("net_join", R"({"ip":"127.0.0.2","port":70000,"name":"Den"})").substr(0, 31),
            "rejected: invalid args `port` f");

  server.reply(http_answer("HTTP/1.0 200 OK", R"({"rev":"42"})"));
  EXPECT_EQ(call("net_rev"), R"("42")");
  // Going local empties the revision but keeps the joined server, so net_server works afterwards
  // without another join.
  EXPECT_EQ(call("net_local"), "null");
  EXPECT_EQ(call("net_rev"), R"("")");
  EXPECT_EQ(call("net_server"), "null");
  const std::string state = call("net_state");
  EXPECT_NE(state.find(fmt::format(R"("parent":{{"ip":"127.0.0.2","port":{},"name":"Den","token":""}})",
                                   server.port())),
            std::string::npos)
      << state;
  // The whole state is searched, so the token may not turn up under another key either.
  EXPECT_EQ(state.find("secret"), std::string::npos);
}

// A whole number out of range is moved to the nearest bound, 0 to 256 and 1000000 to 524288, and
// the command succeeds. A negative, a fraction or a quoted number is refused instead.
TEST_F(NetCommands, TheCacheLimitIsBoundedAndRefusesWhatIsNoCount) {
  start();
  EXPECT_EQ(call("net_cache", R"({"mb":0})"), "null");
  EXPECT_EQ(client_->state().cfg_snapshot().cache_mb, 256u);
  EXPECT_EQ(call("net_cache", R"({"mb":1000000})"), "null");
  EXPECT_EQ(client_->state().cfg_snapshot().cache_mb, 524288u);
  for (const char* args : {R"({"mb":-1})", R"({"mb":1.5})", R"({"mb":"7"})"})
    EXPECT_TRUE(call("net_cache", args).starts_with("rejected: invalid args `mb`")) << args;
}

TEST_F(NetCommands, WithoutAClientTheCommandsSaySo) {
  for (const char* name : {"net_state", "net_local", "net_server", "net_rev", "net_find"})
    EXPECT_EQ(call(name), "rejected: the music server client is not running") << name;
  EXPECT_EQ(call("net_cache", R"({"mb":1})"), "rejected: the music server client is not running");
}

}  // namespace
}  // namespace velmo::netlib
