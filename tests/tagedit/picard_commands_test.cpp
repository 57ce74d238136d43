// The three Picard rows: tasks that read the process's environment at each
// call and start Picard through the program's child-process starter.
#include <gtest/gtest.h>

#include <future>

#include "main/command_table.hpp"
#include "main/dispatcher.hpp"
#include "store/store.hpp"
#include "support/env_var.hpp"
#include "support/recording_child_processes.hpp"
#include "support/temp_folder.hpp"

using namespace velmo::command;
using namespace velmo::main;
namespace fs = std::filesystem;

namespace {

// Points the process's environment at a temporary folder, so that the rows find the player's data
// there and no Picard through PATH.
class PicardRows : public ::testing::Test {
 protected:
  PicardRows() { fs::create_directories(data_); }

  // Blocks until the task has answered and turns an error into text with a "rejected: " prefix.
  std::string call(const std::string& name, const std::string& args = "{}") {
    std::promise<CommandResult> answer;
    EXPECT_TRUE(dispatcher_.dispatch({name, args, false, "main"}, [&](CommandResult r) { answer.set_value(r); }));
    auto r = answer.get_future().get();
    return r ? *r : "rejected: " + r.error();
  }

  // Members are built in this order: the folder first, then the variables that name it, and the
  // dispatcher last, so that it goes before the services it uses.
  velmo::test_support::TempFolder tmp_;
  fs::path data_ = tmp_.path() / "com.velmo.player";
  velmo::test_support::EnvVar xdg_{"XDG_DATA_HOME", tmp_.str().c_str()};
  velmo::test_support::EnvVar dirs_{"XDG_DATA_DIRS", (tmp_.str() + "/none").c_str()};
  velmo::test_support::EnvVar path_{"PATH", "/nonexistent"};
  velmo::store::Store store_{data_, std::nullopt};
  velmo::test_support::RecordingChildProcesses children_;
  AppServices app_{.store = &store_, .children = &children_};
  Dispatcher dispatcher_{app_, command_table(), 1, 1};
};

TEST_F(PicardRows, FoundThenOpenedThroughTheDispatcher) {
  for (const char* name : {"picard_found", "picard_locate", "picard_open"}) {
    const CommandSpec* row = dispatcher_.find(name);
    ASSERT_NE(row, nullptr) << name;
    EXPECT_EQ(row->kind, Kind::Task) << name;
  }
  // The variables cannot hide a Picard found by other means, and the "not found" answers below
  // need there to be none.
  if (call("picard_found") == "true") GTEST_SKIP() << "a Picard is installed for the whole system";
  // The list is empty too, but the missing program is what gets reported.
  EXPECT_EQ(call("picard_open", R"({"paths":[]})"), "rejected: PICARD_NOT_FOUND");

  // Remembered since the last call: found at once.
  const std::string picard = tmp_.write("opt/picard", "#!/bin/sh\n").string();
  // Written between two calls on the same dispatcher: the next one must look again and not keep
  // its earlier "not found".
  velmo::test_support::write_file(data_ / "picard_path.txt", picard);
  EXPECT_EQ(call("picard_found"), "true");
  const std::string song = tmp_.write("a.mp3", "x").string();
  EXPECT_EQ(call("picard_open", R"({"paths":[")" + song + R"("]})"), "1");
  // One start, with the program first and the song as its argument; the answer "1" is the number
  // of files sent.
  EXPECT_EQ(children_.detached, (std::vector<std::vector<std::string>>{{picard, song}}));
  EXPECT_EQ(velmo::test_support::read_file(data_ / "dv_sync.txt"), "W\t" + song + "\n");
  // Without a dialog the locate answers as a cancel would.
  EXPECT_EQ(call("picard_locate"), R"("")");
}

}  // namespace
