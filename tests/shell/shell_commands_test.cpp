/*
 * Checks moving songs to the trash and the desktop commands that the page calls by name.
 * RecycleTest calls recycle_files directly with a fake trash and server, while ShellCommandsTest
 * sends JSON arguments through the dispatcher and the real command table to recording fakes. Both
 * read dv_sync.txt to see which removals were recorded.
 */
#include <gtest/gtest.h>

#include <future>
#include <map>

#include "desktop/file_manager.hpp"
#include "desktop/idle_time.hpp"
#include "desktop/keep_awake.hpp"
#include "desktop/trash.hpp"
#include "main/command_table.hpp"
#include "main/dispatcher.hpp"
#include "shell/trash_files.hpp"
#include "store/store.hpp"
#include "support/fake_server_client.hpp"
#include "support/recording_opener.hpp"
#include "support/temp_folder.hpp"

namespace velmo::shell {
namespace {

namespace fs = std::filesystem;
using test_support::read_file;

// Moves what it is told to, fails where it is told to, and can leave a file
// in place while claiming success.
class FakeTrash : public desktop::Trash {
 public:
  std::map<std::string, std::string> errors;  // path -> sentence
  std::set<std::string> stays;                // "moved" yet left in place
  std::set<std::string> moves_anyway;         // failing yet gone
  std::vector<std::string> asked;

  // The removal comes before the error is looked up, so a path listed in errors alone reports
  // failure although its file is gone. A path in stays as well as errors fails and remains.
  Status trash(const fs::path& file) override {
    asked.push_back(file.native());
    if (!stays.contains(file.native())) fs::remove(file);
    if (auto it = errors.find(file.native()); it != errors.end()) return fail(it->second);
    return {};
  }
};

class RecycleTest : public ::testing::Test {
 protected:
  std::string song(const std::string& name) { return folder_.write("music/" + name, "x").native(); }
  std::string change_file() const { return read_file(folder_.path() / "dv_sync.txt"); }
  Result<std::vector<std::string>> recycle(const std::vector<std::string>& paths) {
    return recycle_files(folder_.path(), server_, trash_, paths);
  }

  test_support::TempFolder folder_;
  test_support::FakeServerClient server_;
  FakeTrash trash_;
};

TEST_F(RecycleTest, OnlyExistingFilesGoInRequestOrderAndTheGoneOnesAreRecorded) {
  const auto a = song("a.mp3"), b = song("b.flac");
  const auto folder = (folder_.path() / "music").native();
  const auto missing = folder_.path().native() + "/missing.mp3";
  // The folder and the missing path are skipped without an error and never reach the trash.
  const auto moved = recycle({b, folder, missing, a});
  ASSERT_TRUE(moved);
  EXPECT_EQ(*moved, (std::vector<std::string>{b, a}));
  EXPECT_EQ(trash_.asked, (std::vector<std::string>{b, a}));
  EXPECT_TRUE(fs::is_directory(folder));
  // One line per removed file, in the order of the request: "D", a tab and the path.
  EXPECT_EQ(change_file(), "D\t" + b + "\nD\t" + a + "\n");
}

// Success is judged by whether the file still exists afterwards. Here the trash reports an error
// for a, which is gone and counts, and success for b, which is still there and does not.
TEST_F(RecycleTest, WhatIsGoneCountsNotWhatTheTrashSaid) {
  const auto a = song("a.mp3"), b = song("b.mp3");
  trash_.errors[a] = "Unable to find or create trash directory";  // yet it is gone
  trash_.stays.insert(b);                                          // "moved" yet still there
  const auto moved = recycle({a, b});
  ASSERT_TRUE(moved);
  EXPECT_EQ(*moved, std::vector<std::string>{a});
  EXPECT_EQ(change_file(), "D\t" + a + "\n");
}

TEST_F(RecycleTest, NothingMovedWithAnErrorFailsWithTheFirstError) {
  const auto a = song("a.mp3"), b = song("b.mp3");
  trash_.stays = {a, b};
  trash_.errors[a] = "Trashing on system internal mounts is not supported";
  trash_.errors[b] = "second";
  const auto moved = recycle({a, b});
  ASSERT_FALSE(moved);
  EXPECT_EQ(moved.error(), "Trashing on system internal mounts is not supported");
  // As no file went, there is no change file at all, not an empty one.
  EXPECT_FALSE(fs::exists(folder_.path() / "dv_sync.txt"));
}

TEST_F(RecycleTest, NothingToMoveAnswersAnEmptyListAndTheGuardRefusesServerSongs) {
  const auto folder = (folder_.path() / "music").native();
  fs::create_directories(folder);
  // An empty request and one with nothing that can be moved both succeed with an empty list.
  for (const auto& paths : {std::vector<std::string>{}, std::vector<std::string>{folder, folder + "/none.mp3"}}) {
    const auto moved = recycle(paths);
    ASSERT_TRUE(moved);
    EXPECT_TRUE(moved->empty());
  }
  EXPECT_TRUE(trash_.asked.empty());

  server_.joined = true;
  server_.name = "Den";
  const auto a = song("a.mp3");
  // The refusal covers the whole request and comes before the trash is asked, so the song stays in
  // place.
  const auto refused = recycle({a, folder + "/none.mp3"});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "This song is on Den (REVUV OZOZUZ) - edit it on that computer");
  EXPECT_TRUE(fs::exists(a));
  EXPECT_TRUE(trash_.asked.empty());
  // An empty request still succeeds while joined to a server.
  EXPECT_TRUE(recycle({}));
}

class FakeFileManager : public desktop::FileManager {
 public:
  Status answer;
  std::vector<std::string> items;
  void show_item(std::string_view uri, std::function<void()> if_unanswered) override {
    items.emplace_back(uri);
    // The fallback runs at once, inside the call, so a test can look at the opener as soon as the
    // command has answered.
    if (!answer) if_unanswered();
  }
};

class RecordingKeepAwake : public desktop::KeepAwake {
 public:
  std::vector<bool> calls;
  void set(bool on) override { calls.push_back(on); }
};

class FixedIdle : public desktop::IdleTime {
 public:
  std::optional<double> seconds;
  std::optional<double> idle_seconds() override { return seconds; }
};

class ShellCommandsTest : public ::testing::Test {
 protected:
  // The members are already constructed when this body runs, so dispatcher_ was given app_ before
  // these pointers were filled in.
  ShellCommandsTest() {
    app_.store = store_.get();
    app_.opener = &opener_;
    app_.file_manager = &file_manager_;
    app_.keep_awake = &keep_awake_;
    app_.idle = &idle_;
    app_.trash = &trash_;
  }
  // Waiting on the future lets a command answer either during dispatch or later from another
  // thread. The handler must answer once: a second set_value would throw.
  command::CommandResult call(const char* name, const char* args) {
    std::promise<command::CommandResult> done;
    EXPECT_TRUE(dispatcher_.dispatch({name, args, false, "main"}, [&](command::CommandResult r) { done.set_value(r); }));
    return done.get_future().get();
  }

  test_support::TempFolder folder_;
  std::unique_ptr<store::Store> store_ = store::open_store_db(folder_.path());
  test_support::RecordingOpener opener_;
  FakeFileManager file_manager_;
  RecordingKeepAwake keep_awake_;
  FixedIdle idle_;
  FakeTrash trash_;
  command::AppServices app_;
  main::Dispatcher dispatcher_{app_, main::command_table()};
};

TEST_F(ShellCommandsTest, RevealAsksTheFileManagerElseOpensTheFolder) {
  EXPECT_EQ(call("reveal", R"({"path":"/music/My \"Best\" #1.mp3"})"), "null");
  // The path becomes a file URI: spaces, quotes and "#" are percent-encoded and the slashes stay.
  // An unescaped "#" would start a fragment and cut the name short.
  EXPECT_EQ(file_manager_.items, std::vector<std::string>{"file:///music/My%20%22Best%22%20%231.mp3"});
  EXPECT_TRUE(opener_.uris.empty());

  file_manager_.answer = fail("The name org.freedesktop.FileManager1 was not provided");
  EXPECT_EQ(call("reveal", R"({"path":"/music/a b/x.mp3"})"), "null");
  // The fallback opens the folder that holds the song, not the song itself.
  EXPECT_EQ(opener_.uris, std::vector<std::string>{"file:///music/a%20b"});
}

TEST_F(ShellCommandsTest, KeepAwakeIdleAndRecycleAnswerThroughTheTable) {
  EXPECT_EQ(call("keep_awake", R"({"on":true})"), "null");
  EXPECT_EQ(call("keep_awake", R"({"on":true})"), "null");
  EXPECT_EQ(call("keep_awake", R"({"on":false})"), "null");
  // The repeated "on" is passed along as it came; the command does not filter out unchanged
  // states.
  EXPECT_EQ(keep_awake_.calls, (std::vector<bool>{true, true, false}));
  EXPECT_FALSE(call("keep_awake", "{}"));

  // An unknown idle time is answered as zero, not as null or an error.
  EXPECT_EQ(call("idle_seconds", "{}"), "0.0");
  idle_.seconds = 12.345;
  EXPECT_EQ(call("idle_seconds", "{}"), "12.345");

  const auto song = folder_.write("s.mp3", "x").native();
  EXPECT_EQ(call("recycle_files", (R"({"paths":[")" + song + R"("]})").c_str()), "[\"" + song + "\"]");
  EXPECT_EQ(read_file(folder_.path() / "dv_sync.txt"), "D\t" + song + "\n");
  // Only the kind of answer is checked, a JSON string, because the text depends on a status that
  // other code may have set. A failed call becomes "?" and does not match.
  EXPECT_EQ(call("shell_status", "{}").value_or("?").front(), '"');
}

}  // namespace
}  // namespace velmo::shell
