#include <gtest/gtest.h>

#include <filesystem>

#include "support/temp_folder.hpp"
#include "util/atomic_file.hpp"

namespace fs = std::filesystem;

namespace {

using velmo::test_support::read_file;

class AtomicFile : public ::testing::Test {
 protected:
  velmo::test_support::TempFolder dir_;
};

TEST_F(AtomicFile, ReplacesTheFileAndLeavesNoTemporary) {
  const auto target = dir_.path() / "settings.json";
  ASSERT_TRUE(velmo::write_file_atomically(target, "old"));
  ASSERT_TRUE(velmo::write_file_atomically(target, "new", dir_.path() / "settings.json.tmp"));
  EXPECT_EQ(read_file(target), "new");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_.path()), fs::directory_iterator()), 1);
}

TEST_F(AtomicFile, FailureKeepsTheOldFile) {
  const auto target = dir_.path() / "keep.txt";
  ASSERT_TRUE(velmo::write_file_atomically(target, "precious"));
  // A temporary in a folder that does not exist cannot be written.
  auto r = velmo::write_file_atomically(target, "lost", dir_.path() / "missing" / "x.tmp");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "No such file or directory (os error 2)");
  EXPECT_EQ(read_file(target), "precious");
}

// A private file is private from its first byte on, also over a temp that
// an earlier cut write left with a wider mode.
TEST_F(AtomicFile, TakesTheModeAskedFor) {
  const auto target = dir_.path() / "net.json";
  const auto temp = dir_.path() / "net.json.tmp";
  velmo::test_support::write_file(temp, "left behind");
  fs::permissions(temp, fs::perms(0666));
  ASSERT_TRUE(velmo::write_file_atomically(target, "{}", temp, 0600));
  EXPECT_EQ(fs::status(target).permissions() & fs::perms::all, fs::perms(0600));
  EXPECT_EQ(read_file(target), "{}");
}

}  // namespace
