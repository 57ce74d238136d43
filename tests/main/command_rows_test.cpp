// The window commands' rows: arguments reach the window logic, answers come
// back in their JSON form, tasks answer too.
#include <gtest/gtest.h>

#include <future>

#include "fake_host.hpp"
#include "main/command_table.hpp"
#include "main/dispatcher.hpp"
#include "main/window_commands.hpp"

using namespace velmo::command;
using namespace velmo::main;
using velmo::test_support::FakeEvents;
using velmo::test_support::FakeHost;
using Calls = std::vector<std::string>;

namespace {

// Wires the real window logic and the real command table to a fake host that records its calls as
// text. The members are built in the order written, and the later ones take references to the
// earlier, so that order has to stay.
class Rows : public ::testing::Test {
 protected:
  FakeHost host;
  FakeEvents events;
  MiniRestore mini;
  WindowEvents win{host, events, mini, nullptr};
  WindowCommands commands{host, win, mini};
  AppServices app{.windows = &commands};
  Dispatcher dispatcher{app, command_table(), 1, 1};

  // Sends one command and waits for its answer, whichever thread gives it, so tasks and immediate
  // commands are tested alike. A refusal comes back as text beginning with "rejected: ".
  std::string call(const std::string& name, const std::string& args = "{}", const std::string& window = "main") {
    std::promise<CommandResult> answer;
    auto done = answer.get_future();
    EXPECT_TRUE(dispatcher.dispatch({name, args, false, window}, [&](CommandResult r) { answer.set_value(r); }));
    auto r = done.get();
    return r ? *r : "rejected: " + r.error();
  }
};

TEST_F(Rows, EveryWindowCommandHasARow) {
  for (const char* name : {"app_ready", "close_main", "quit", "minimize", "toggle_max", "is_fullscreen",
                           "set_fullscreen", "set_on_top", "start_drag", "text_zoom", "set_mini", "splash_set",
                           "splash_text", "lyrics_popout", "manual_open", "open_url", "pick_files", "pick_folder",
                           "visuals_host"}) {
    const CommandSpec* spec = dispatcher.find(name);
    // Ends the test at the first name without a row and prints that name.
    ASSERT_NE(spec, nullptr) << name;
  }
}

TEST_F(Rows, ArgumentsReachTheWindowsAndAnswersComeBack) {
  // A command with nothing to return answers the JSON text null, not an empty string.
  EXPECT_EQ(call("set_mini", R"({"on":true,"width":275,"height":130})"), "null");
  EXPECT_EQ(host.calls.back(), "set_inner_size main 275x130 logical");
  EXPECT_EQ(call("splash_set", R"({"text":"Loading skins"})"), "null");
  // The quotes belong to the answer, because a text comes back as a JSON string.
  EXPECT_EQ(call("splash_text"), R"("Loading skins")");
  EXPECT_EQ(call("is_fullscreen"), "false");
  EXPECT_EQ(call("set_fullscreen", R"({"on":true})"), "null");
  EXPECT_EQ(host.calls.back(), "set_fullscreen main on");
  EXPECT_EQ(call("lyrics_popout"), "null");
  // Just the last call is compared, so other calls the command makes to the host do not matter
  // here.
  EXPECT_EQ(host.calls.back(), "create lyrics");
  EXPECT_EQ(call("quit"), "null");
  EXPECT_EQ(host.calls.back(), "exit 0");
  // Without the desktop's opener and pickers the answers keep their form.
  EXPECT_EQ(call("open_url", R"({"url":"https://example.org/"})"), "null");
  EXPECT_EQ(call("pick_files"), "[]");
}

TEST_F(Rows, TextZoomActsOnTheCallingWindow) {
  // The fake host has to know the second window before a command can come from it.
  host.windows.insert("lyrics");
  call("text_zoom", R"({"k":3})", "lyrics");
  // The whole list is compared, so a call on the main window would fail the test. The k of 3
  // reaches the host as 2.
  EXPECT_EQ(host.calls, Calls{"set_zoom lyrics 2"});
}

}  // namespace
