/*
 * Sends tag_save, pick_image and tag_read through the dispatcher and the command table, as JSON
 * text in and JSON text or an error out. The TagSave fixture joins a store, a fake server and
 * recorded dialogs in one AppServices, and its call() waits for each answer. The tests then look
 * at the songs, at the fake services and at dv_sync.txt, where the writes are recorded.
 */
#include <gtest/gtest.h>

#include <future>

#include "desktop/dialogs.hpp"
#include "main/command_table.hpp"
#include "main/dispatcher.hpp"
#include "store/store.hpp"
#include "support/fake_server_client.hpp"
#include "support/make_audio.hpp"
#include "support/temp_folder.hpp"
#include "tagedit/tag_info.hpp"

using namespace velmo::command;
using namespace velmo::main;
using velmo::test_support::read_file;
namespace fs = std::filesystem;

namespace {

// Answers choose_file with `chosen`, where an empty value plays a cancel, and keeps the filters
// and the number of openings for the test to compare.
class RecordingDialogs final : public velmo::desktop::Dialogs {
 public:
  std::optional<fs::path> chosen;
  std::vector<velmo::desktop::FileFilter> filters;
  int opened = 0;

  std::vector<fs::path> choose_files(std::string_view, const std::vector<velmo::desktop::FileFilter>&) override {
    return {};
  }
  std::optional<fs::path> choose_folder(std::string_view) override { return std::nullopt; }
  std::optional<fs::path> choose_file(std::string_view title,
                                      const std::vector<velmo::desktop::FileFilter>& f) override {
    ++opened;
    EXPECT_EQ(title, "Choose a picture");
    filters = f;
    return chosen;
  }
};

class TagSave : public ::testing::Test {
 protected:
  // dispatcher_ is already built when this body runs, so the commands have to see these pointers
  // through app_ at call time. The picture test relies on the same when it clears the dialogs
  // halfway.
  TagSave() {
    app_.store = store_.get();
    app_.server = &server_;
    app_.dialogs = &dialogs_;
  }
  // Waits for the callback, so a command that never answers would hang here. An error becomes text
  // with a "rejected: " prefix, which lets one comparison cover both outcomes.
  std::string call(const char* name, const std::string& args) {
    std::promise<CommandResult> done;
    EXPECT_TRUE(dispatcher_.dispatch({name, args, false, "main"}, [&](CommandResult r) { done.set_value(r); }));
    const auto r = done.get_future().get();
    return r ? *r : "rejected: " + r.error();
  }
  fs::path song(const std::string& name) {
    const fs::path path = dir_.path() / "music" / name;
    fs::create_directories(path.parent_path());
    EXPECT_TRUE(velmo::test_support::make_audio(path, 0.3, {"title=Old"}));
    return path;
  }
  std::string change_file() { return read_file(dir_.path() / "dv_sync.txt"); }

  // The order matters: the store opens inside dir_, and the dispatcher comes last so that it is
  // destroyed before the services it uses.
  velmo::test_support::TempFolder dir_;
  std::unique_ptr<velmo::store::Store> store_ = velmo::store::open_store_db(dir_.path());
  velmo::test_support::FakeServerClient server_;
  RecordingDialogs dialogs_;
  AppServices app_;
  Dispatcher dispatcher_{app_, command_table()};
};

TEST_F(TagSave, AnswersPerFileAndRecordsWhatItWrote) {
  const fs::path a = song("a.ogg");
  const fs::path b = song("b.flac");
  // The missing song stands between two good ones, to show that a failure does not stop the files
  // after it.
  const std::string missing = (dir_.path() / "music" / "gone.mp3").string();
  EXPECT_EQ(call("tag_save", R"({"paths":[")" + a.string() + R"(",")" + missing + R"(",")" + b.string() +
                                 R"("],"change":{"title":"New","art":"keep"}})"),
            R"({"errors":["gone.mp3: file not found"],"written":2})");
  // One "U" line per file written, in request order; the missing song gets none.
  EXPECT_EQ(change_file(), "U\t" + a.string() + "\nU\t" + b.string() + "\n");
  EXPECT_EQ(velmo::tagedit::read_tags(b.string())->title, "New");

  // The array form, by position.
  EXPECT_EQ(call("tag_save", R"({"paths":[")" + a.string() + R"("],"change":["Other",null,null,null,null,null,null,"keep"]})"),
            R"({"errors":[],"written":1})");
  EXPECT_EQ(velmo::tagedit::read_tags(a.string())->title, "Other");
  // An empty list is a success with nothing written, unlike a list in which every file failed.
  EXPECT_EQ(call("tag_save", R"({"paths":[],"change":{"art":"keep"}})"), R"({"errors":[],"written":0})");
}

TEST_F(TagSave, RejectsWhenNothingWasWritten) {
  const std::string missing = (dir_.path() / "gone.mp3").string();
  // A folder is answered like a missing file, and the errors are joined with "; ".
  EXPECT_EQ(call("tag_save", R"({"paths":[")" + missing + R"(",")" + dir_.str() + R"("],"change":{"art":"keep"}})"),
            "rejected: gone.mp3: file not found; " + dir_.path().filename().string() + ": file not found");
  // The path is missing here too, yet only the picture is reported: bad picture data ends the
  // request before per-file errors count.
  EXPECT_EQ(call("tag_save", R"({"paths":[")" + missing + R"("],"change":{"art":"b64:\t"}})"),
            "rejected: picture data is damaged");
  EXPECT_FALSE(fs::exists(dir_.path() / "dv_sync.txt"));
}

// The local song comes first in the request and still keeps its bytes, so the whole list has to be
// checked before the first write.
TEST_F(TagSave, RefusesSongsThatLiveOnlyOnTheServerBeforeWritingAny) {
  const fs::path local = song("here.ogg");
  const std::string before = read_file(local);
  server_.joined = true;
  server_.name = "Den";
  const std::string args =
      R"({"paths":[")" + local.string() + R"(","/srv/music/there.ogg"],"change":{"title":"New","art":"keep"}})";
  EXPECT_EQ(call("tag_save", args), "rejected: This song is on Den (REVUV OZOZUZ) - edit it on that computer");
  EXPECT_EQ(read_file(local), before);
  EXPECT_FALSE(fs::exists(dir_.path() / "dv_sync.txt"));
  // A change without "art" is refused before the guard is asked.
  const int asks = server_.mode_asks;
  EXPECT_EQ(call("tag_save", R"({"paths":["/srv/music/there.ogg"],"change":{"title":"New"}})"),
            "rejected: invalid args `change` for command `tag_save`: missing field `art`");
  EXPECT_EQ(server_.mode_asks, asks);
}

TEST_F(TagSave, PickImageOffersPicturesAndAnswersNullOnCancel) {
  EXPECT_EQ(call("pick_image", "{}"), "null");
  ASSERT_EQ(dialogs_.filters.size(), 1u);
  EXPECT_EQ(dialogs_.filters[0].name, "Pictures");
  EXPECT_EQ(dialogs_.filters[0].extensions, (std::vector<std::string>{"jpg", "jpeg", "png", "gif", "webp", "bmp"}));
  // A lone E9 byte is not valid UTF-8, and JSON text must be, so the answer carries U+FFFD in its
  // place.
  dialogs_.chosen = fs::path("/pictures/caf\xE9.png");  // a Latin-1 byte in the name
  EXPECT_EQ(call("pick_image", "{}"), "\"/pictures/caf\uFFFD.png\"");
  app_.dialogs = nullptr;
  EXPECT_EQ(call("pick_image", "{}"), "null");
  // Two, not three: the call without dialogs answered null without opening one.
  EXPECT_EQ(dialogs_.opened, 2);
}

// tag_read runs as a task and answers the record as JSON, with the cached
// copy of a joined server's song; bad arguments never reach it.
TEST(TagCommands, TagReadAnswersThroughTheDispatcher) {
  velmo::test_support::TempFolder dir;
  const auto song = dir.path() / "song.ogg";
  ASSERT_TRUE(velmo::test_support::make_audio(song, 0.5, {"title=Song", "date=1987"}));
  velmo::test_support::FakeServerClient server;
  server.joined = true;
  // Maps the server's path to a local copy. The answer below names the copy's path, not the one
  // asked for.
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
  // A value of the wrong type and a missing key are both refused, each with its own text.
  EXPECT_EQ(call(R"({"path":1})"),
            "rejected: invalid args `path` for command `tag_read`: invalid type: integer `1`, expected a string");
  EXPECT_EQ(call("{}"), "rejected: invalid args `path` for command `tag_read`: command tag_read missing required key path");
}

}  // namespace
