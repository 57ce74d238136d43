#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "util/atomic_file.hpp"

namespace fs = std::filesystem;

namespace {

std::string read_all(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

class AtomicFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("velmo-atomic-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(AtomicFile, ReplacesTheFileAndLeavesNoTemporary) {
  const auto target = dir_ / "settings.json";
  ASSERT_TRUE(velmo::write_file_atomically(target, "old"));
  ASSERT_TRUE(velmo::write_file_atomically(target, "new", dir_ / "settings.json.tmp"));
  EXPECT_EQ(read_all(target), "new");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

TEST_F(AtomicFile, FailureKeepsTheOldFile) {
  const auto target = dir_ / "keep.txt";
  ASSERT_TRUE(velmo::write_file_atomically(target, "precious"));
  // A temporary in a folder that does not exist cannot be written.
  auto r = velmo::write_file_atomically(target, "lost", dir_ / "missing" / "x.tmp");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "No such file or directory (os error 2)");
  EXPECT_EQ(read_all(target), "precious");
}

}  // namespace
