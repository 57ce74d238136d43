/*
 * Checks the commands that report on a client and switch its library, and the guard that refuses
 * edits to songs held by the server. Most tests build a client from a Cfg in a temporary folder,
 * run a command on it, and read the effect back from the returned JSON, from net.json or from the
 * requests a loopback server received. Mode matters to the order of calls: the revision is asked
 * for only after use_server_library() has succeeded, and that needs a known server. The guard is
 * tested with a fake that has just a name and a joined flag.
 */
#include "netlib/status.hpp"

#include <gtest/gtest.h>

#include "netlib/server_client.hpp"
#include "quick_options.hpp"
#include "support/env_var.hpp"
#include "support/fake_http_server.hpp"
#include "support/fake_server_client.hpp"
#include "support/temp_folder.hpp"

namespace velmo::netlib {
namespace {

namespace fs = std::filesystem;
using test_support::FakeHttpServer;
using test_support::http_answer;

class StatusCommands : public ::testing::Test {
 protected:
  // Each call replaces the client, so a reference from an earlier call is no longer valid.
  NetClient& client_with(Cfg cfg, std::vector<QueuedPlay> queue = {}) {
    client_ = std::make_unique<NetClient>(folder_.path(), std::move(cfg), std::move(queue), testing::quick_options());
    return *client_;
  }
  fs::path net_json() const { return folder_.path() / "net.json"; }

  // Declared first, the variable is set before any client exists and outlives it. The status takes
  // its name, "Attic", from here.
  test_support::EnvVar computer_{"COMPUTERNAME", "Attic"};
  test_support::TempFolder folder_;
  std::unique_ptr<NetClient> client_;
};

TEST_F(StatusCommands, StatusShowsTheClientWithoutItsToken) {
  auto& unjoined = client_with(Cfg{.my_id = "id"}, {{"/a.mp3", 1}, {"/b.mp3", 2}});
  // The text is compared whole, so the order of the fields is fixed too. The two queued plays
  // appear as 2 unsent.
  EXPECT_EQ(to_json_text(net_status(unjoined)),
            R"({"name":"Attic","ip":"127.0.0.1","mode":"local","parent":null,"online":false,"cache_mb":1024,)"
            R"("cached_mb":0,"unsent":2,"err":""})");

  auto& joined = client_with(Cfg{.mode = "server", .parent = Parent{"10.0.0.5", 5000, "Den", "secret"}});
  joined.state().set_online(true);
  joined.log("REVUV OZOZUZ", "Den answered 500 (update VELMO ORBA on Den)");
  const auto status = net_status(joined);
  // The token field stays but is emptied, so the joined server's secret never leaves through the
  // status.
  EXPECT_EQ(to_json_text(status["parent"]), R"({"ip":"10.0.0.5","port":5000,"name":"Den","token":""})");
  EXPECT_EQ(status["online"], true);
  EXPECT_EQ(status["err"], joined.state().last_error());
  EXPECT_NE(joined.state().last_error().find("REVUV OZOZUZ - Den answered 500"), std::string::npos);
}

TEST_F(StatusCommands, CachedMegabytesCountOnlyFilesDirectlyInTheCache) {
  auto& client = client_with(Cfg{});
  const auto cache = folder_.path() / "server-cache";
  // This is one byte short of 1 MiB, and megabytes are rounded down, so it shows as 0. The single
  // byte added next brings it to 1.
  test_support::write_file(cache / "0123456789abcdef.mp3", std::string(1048575, 'x'));
  EXPECT_EQ(net_status(client)["cached_mb"], 0);
  test_support::write_file(cache / "song.part", "x");  // a download under way counts
  test_support::write_file(cache / "covers" / "big.jpg", std::string(2 << 20, 'x'));
  // Had the subfolder or the link been followed, the 2 MiB picture would raise the total to 3 or
  // more.
  fs::create_symlink(cache / "covers" / "big.jpg", cache / "link.jpg");
  EXPECT_EQ(net_status(client)["cached_mb"], 1);
}

TEST_F(StatusCommands, ModeSwitchesKeepTheServerAndSurviveInTheFile) {
  auto& never_joined = client_with(Cfg{.mode = "local"});
  EXPECT_EQ(use_server_library(never_joined), fail("join a music server first"));
  // A refused switch must not write the settings.
  EXPECT_FALSE(fs::exists(net_json()));

  auto& client = client_with(Cfg{.mode = "server", .parent = Parent{"10.0.0.5", 5000, "Den", "t"}});
  use_local_library(client);
  EXPECT_FALSE(client.server_mode_active());
  // Going local keeps the parent, so switching back needs no new join.
  EXPECT_EQ(client.state().cfg_snapshot().parent->name, "Den");
  EXPECT_NE(test_support::read_file(net_json()).find("\"mode\": \"local\""), std::string::npos);
  fs::remove(net_json());
  use_local_library(client);  // already local: written anyway
  EXPECT_TRUE(fs::exists(net_json()));
  ASSERT_TRUE(use_server_library(client));
  EXPECT_TRUE(client.server_mode_active());
  EXPECT_NE(test_support::read_file(net_json()).find("\"mode\": \"server\""), std::string::npos);
}

TEST_F(StatusCommands, RevisionIsTheStringOrNothing) {
  FakeHttpServer server;
  auto& client = client_with(Cfg{.mode = "local", .parent = Parent{"127.0.0.1", server.port(), "Den", "t"}});
  EXPECT_EQ(net_rev_task(client), "");  // not joined: nothing is asked
  EXPECT_TRUE(server.requests().empty());
  ASSERT_TRUE(use_server_library(client));

  const std::pair<std::string, std::string> cases[] = {
      {http_answer("HTTP/1.0 200 OK", R"({"rev": "r\u00e97"})"), "r\xC3\xA9" "7"},
      {http_answer("HTTP/1.0 200 OK", R"({"rev": "a", "rev": "b"})"), "b"},  // the later one counts
      {http_answer("HTTP/1.0 200 OK", R"({"rev": 7})"), ""},
      {http_answer("HTTP/1.0 200 OK", R"(["rev"])"), ""},
      {http_answer("HTTP/1.0 200 OK", R"({"rev": "a"} x)"), ""},
      // A hostile server's answers are no revision, never a failure.
      {http_answer("HTTP/1.0 200 OK", R"({"rev": "a", "n": 1e999})"), ""},
      {http_answer("HTTP/1.0 200 OK", R"({"rev": "a", "n": )" + std::string(300, '[')), ""},
      {http_answer("HTTP/1.0 200 OK", R"({"rev": "a", "pad": ")" + std::string(kSmallBodyLimit, 'x') + R"("})"), ""},
      {http_answer("HTTP/1.0 503 Off", ""), ""},
  };
  for (const auto& [reply, rev] : cases) {
    server.reply(reply);
    EXPECT_EQ(net_rev_task(client), rev) << reply;
  }
  // This sentence comes from the 503, which is the last case and so the last error.
  EXPECT_NE(client.state().last_error().find("Den isn't sharing its library right now"), std::string::npos);
  EXPECT_EQ(server.requests().back(), "GET /child/rev?t=t HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n");
}

TEST(ServerSongGuard, RefusesSongsThatAreNotOnThisComputerWhileJoined) {
  test_support::TempFolder folder;
  const auto a = folder.write("a.mp3").string();
  const auto b = folder.write("b.mp3").string();
  const auto link = (folder.path() / "link.mp3").string();
  // The link leads to a real song, so it counts as being on this computer.
  fs::create_symlink(a, link);
  const std::string refusal = "This song is on Den (REVUV OZOZUZ) - edit it on that computer";

  test_support::FakeServerClient server;
  server.name = "Den";
  // Without a joined server the guard lets everything through, even paths that do not exist.
  EXPECT_TRUE(server_song_guard(server, {"/server/only.mp3", folder.str()}));  // not joined
  server.joined = true;
  // An empty Status means allowed, which also holds for an empty list. One song that is not here
  // refuses the whole list, wherever it stands. Nothing is ever created at the last path, so it
  // counts as the server's.
  const std::pair<std::vector<std::string>, Status> cases[] = {
      {{a, b, link}, {}},
      {{}, {}},
      {{a, "/server/only.mp3", b}, fail(refusal)},
      {{folder.str()}, fail(refusal)},  // a folder does not count
      {{(folder.path() / "dangling").string()}, fail(refusal)},
  };
  for (const auto& [paths, outcome] : cases) EXPECT_EQ(server_song_guard(server, paths), outcome);
}

}  // namespace
}  // namespace velmo::netlib
