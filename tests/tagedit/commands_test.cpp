#include <gtest/gtest.h>

#include <future>

#include "main/command_table.hpp"
#include "main/dispatcher.hpp"
#include "support/fake_server_client.hpp"
#include "support/make_audio.hpp"
#include "support/temp_folder.hpp"

using namespace velmo::main;

namespace {

// tag_read runs as a task and answers the record as JSON, with the cached
// copy of a joined server's song; bad arguments never reach it.
TEST(TagCommands, TagReadAnswersThroughTheDispatcher) {
  velmo::test_support::TempFolder dir;
  const auto song = dir.path() / "song.ogg";
  ASSERT_TRUE(velmo::test_support::make_audio(song, 0.5, {"title=Song", "date=1987"}));
  velmo::test_support::FakeServerClient server;
  server.joined = true;
  server.cached = {{"/server/song.ogg", song.string()}};
  AppServices app{.server = &server};
  Dispatcher d(app, command_table());
  const CommandSpec* row = d.find("tag_read");
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->kind, Kind::Task);

  const auto call = [&](const std::string& args) {
    std::promise<CommandResult> done;
    EXPECT_TRUE(d.dispatch({"tag_read", args, false, "main"}, [&](CommandResult r) { done.set_value(std::move(r)); }));
    const auto r = done.get_future().get();
    return r ? *r : "rejected: " + r.error();
  };
  EXPECT_EQ(call(R"({"path":"/server/song.ogg"})"),
            R"({"path":")" + song.string() +
                R"(","title":"Song","artist":"","album":"","album_artist":"","genre":"","year":"1987","track":"","art":"","art_info":""})");
  EXPECT_EQ(call(R"({"path":"/server/other.ogg"})"), "rejected: file not found");
  EXPECT_EQ(call(R"({"path":1})"),
            "rejected: invalid args `path` for command `tag_read`: invalid type: integer `1`, expected a string");
  EXPECT_EQ(call("{}"), "rejected: invalid args `path` for command `tag_read`: command tag_read missing required key path");
}

}  // namespace
