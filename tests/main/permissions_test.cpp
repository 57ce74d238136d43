/*
 * Checks which framework commands a page may call, given the command name, the label of the
 * calling window and whether the page is local. It also covers the two helpers that tell framework
 * commands from the program's own and match window labels against patterns.
 */
#include <gtest/gtest.h>

#include "main/permissions.hpp"

using velmo::main::framework_command_allowed;

namespace {

TEST(Permissions, FrameworkCommandsByWindowAndOrigin) {
  struct Case {
    const char* command;
    const char* window;
    bool local;
    bool allowed;
  };
  // All three inputs must agree: the same listen command passes from a local main page but fails
  // from the manual window or from a page that is not local. A trailing blank or a capital letter
  // in the name is enough to refuse it.
  const Case cases[] = {
      {"plugin:event|listen", "main", true, true},
      {"plugin:event|emit", "lyrics", true, true},
      {"plugin:event|unlisten", "splash", true, true},
      {"plugin:app|version", "main", true, true},
      {"plugin:app|identifier", "main", true, true},
      {"plugin:window|inner_size", "main", true, true},
      // not granted: changing windows, dialogs, the updater
      {"plugin:window|set_size", "main", true, false},
      {"plugin:window|close", "main", true, false},
      {"plugin:dialog|message", "main", true, false},
      {"plugin:dialog|confirm", "main", true, false},
      {"plugin:updater|check", "main", true, false},
      {"plugin:app|exit", "main", true, false},
      // the manual window is named by no grant
      {"plugin:event|listen", "manual", true, false},
      // only our own pages
      {"plugin:event|listen", "main", false, false},
      // exact names only
      {"plugin:event|Listen", "main", true, false},
      {"plugin:event|listen ", "main", true, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(framework_command_allowed(c.command, c.window, c.local), c.allowed) << c.command << " from " << c.window;
}

TEST(Permissions, OwnCommandsAreNotFrameworkCommands) {
  EXPECT_FALSE(velmo::main::is_framework_command("quit"));
  // The bare word lacks the colon, so it counts as one of the program's own names.
  EXPECT_FALSE(velmo::main::is_framework_command("plugin"));
  EXPECT_TRUE(velmo::main::is_framework_command("plugin:event|emit"));
}

TEST(Permissions, GlobMatchesTheWholeLabel) {
  using velmo::main::glob_match;
  EXPECT_TRUE(glob_match("main", "main"));
  // A pattern without wildcards must cover the label to its end, so a grant for "main" does not
  // extend to "main2".
  EXPECT_FALSE(glob_match("main", "main2"));
  EXPECT_TRUE(glob_match("ma*", "main"));
  EXPECT_TRUE(glob_match("m?in", "main"));
  EXPECT_FALSE(glob_match("lyr*", "main"));
}

}  // namespace
