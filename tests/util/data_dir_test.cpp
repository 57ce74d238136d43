/*
 * Checks where the application's data folder lies for given values of XDG_DATA_HOME and HOME,
 * which each test sets for itself before asking.
 */
#include <gtest/gtest.h>

#include "support/env_var.hpp"
#include "util/data_dir.hpp"

namespace {

using velmo::test_support::EnvVar;

struct Case {
  const char* xdg;
  const char* home;
  const char* expected;  // nullptr: does not resolve
};

TEST(DataDir, ResolvesFromXdgThenHome) {
  const Case cases[] = {
      {"/tmp/xdg", "/home/u", "/tmp/xdg/com.velmo.player"},
      {nullptr, "/home/u", "/home/u/.local/share/com.velmo.player"},
      {"relative/xdg", "/home/u", "/home/u/.local/share/com.velmo.player"},  // not absolute: ignored
      {"", "/home/u", "/home/u/.local/share/com.velmo.player"},
      {nullptr, nullptr, nullptr},
      {nullptr, "relative-home", nullptr},
  };
  for (const Case& c : cases) {
    // Both variables are set in every round, with nullptr for unset, so the environment of the
    // test run cannot decide the result.
    EnvVar xdg("XDG_DATA_HOME", c.xdg);
    EnvVar home("HOME", c.home);
    auto dir = velmo::app_data_dir();
    if (c.expected) {
      ASSERT_TRUE(dir) << (c.xdg ? c.xdg : "(unset)");
      EXPECT_EQ(dir->string(), c.expected);
      EXPECT_EQ(velmo::app_data_dir_or_cwd().string(), c.expected);
    } else {
      ASSERT_FALSE(dir);
      EXPECT_EQ(dir.error(), "unknown path");
      // The variant without an error falls back to the current folder where the other reports
      // "unknown path".
      EXPECT_EQ(velmo::app_data_dir_or_cwd().string(), ".");
    }
  }
}

TEST(DataDir, SiblingFoldersShareTheBase) {
  EnvVar xdg("XDG_DATA_HOME", "/tmp/base");
  // The given name takes the place of the application's own folder name under the same base.
  EXPECT_EQ(velmo::sibling_data_dir("com.dravik.dj")->string(), "/tmp/base/com.dravik.dj");
}

}  // namespace
