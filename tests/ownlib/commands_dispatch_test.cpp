#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <thread>

#include "main/command_table.hpp"
#include "main/dispatcher.hpp"
#include "ownlib/own_lib.hpp"
#include "support/temp_folder.hpp"

using namespace velmo::command;
using namespace velmo::main;

namespace {

// The own-library rows reach their bodies with the managed state; answers are
// taken straight from the dispatcher, as the bridge gets them.
TEST(OwnLibraryCommands, AnswerThroughTheDispatcher) {
  velmo::test_support::TempFolder data;
  std::filesystem::create_directory(data.path() / "library.db");  // every database step fails
  const auto own = velmo::ownlib::new_own_lib(data.path());
  AppServices app;
  app.own = own.get();
  Dispatcher d(app, command_table());

  struct Case {
    const char* name;
    const char* args;
    bool ok;
    const char* answer;
  };
  const Case cases[] = {
      {"own_state", "{}", true, R"({"running":false,"done":0,"total":0,"last":""})"},
      {"own_roots", "{}", true, "[]"},
      {"own_add_root", "{}", true, R"("")"},  // no folder dialog: as if cancelled
      {"own_remove_root", R"({"path":"/m"})", false, "unable to open database file"},
      {"own_scan", "{}", true, "null"},
  };
  for (const Case& c : cases) {
    std::promise<CommandResult> done;
    ASSERT_TRUE(d.dispatch({c.name, c.args, false, "main"}, [&](CommandResult r) { done.set_value(std::move(r)); }));
    const auto r = done.get_future().get();
    ASSERT_EQ(r.has_value(), c.ok) << c.name;
    EXPECT_EQ(c.ok ? *r : r.error(), c.answer) << c.name;
  }
  // The scan that own_scan started fails on the database and says so.
  while (own->progress().running) std::this_thread::yield();
  EXPECT_EQ(own->progress().last(), "scan failed: unable to open database file");
}

}  // namespace
