/*
 * Runs append_dv_sync on the fixture's data folder and compares dv_sync.txt byte for byte: a path
 * becomes one line of tag, tab and path, added behind what is already there. The folder does not
 * exist when a test begins, so a test that expects a file creates it first. The other cases must
 * write nothing: an empty list, a missing folder, a FIFO under the file's name, and paths that
 * would break the line format.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "diag/diag_log.hpp"
#include "djlib/change_file.hpp"
#include "support.hpp"

namespace velmo::djlib {
namespace {

using test_support::read_file;
using test_support::write_file;
using ChangeFile = store::testing::DataHome;

TEST_F(ChangeFile, AppendsOneLinePerPathAndNeverShortens) {
  const auto file = data() / "dv_sync.txt";
  std::filesystem::create_directories(data());
  append_dv_sync(data(), "U", {});
  EXPECT_FALSE(std::filesystem::exists(file));  // an empty list creates nothing

  const std::vector<std::string> saved{"/music/Café.mp3", "/music/b.flac"};
  append_dv_sync(data(), "U", saved);
  append_dv_sync(data(), "U", std::vector<std::string>{"/music/b.flac"});  // saved twice: two lines
  append_dv_sync(data(), "D", std::vector<std::string>{"C:\\old path.mp3"});
  EXPECT_EQ(read_file(file), "U\t/music/Café.mp3\nU\t/music/b.flac\nU\t/music/b.flac\nD\tC:\\old path.mp3\n");
}

TEST_F(ChangeFile, MissingDataFolderWritesNothing) {
  append_dv_sync(data(), "W", std::vector<std::string>{"/a.mp3"});
  EXPECT_FALSE(std::filesystem::exists(data()));
}

// A FIFO in the file's place, with or without a reader, never holds the
// command: nothing is written into it.
TEST_F(ChangeFile, AFifoInItsPlaceReturnsAtOnce) {
  std::filesystem::create_directories(data());
  const auto file = data() / "dv_sync.txt";
  ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
  append_dv_sync(data(), "U", std::vector<std::string>{"/a.mp3"});
  // O_NONBLOCK lets this end open without a writer, so the append above met a FIFO with no reader
  // and the next one meets a reader.
  const int reader = ::open(file.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  append_dv_sync(data(), "U", std::vector<std::string>{"/a.mp3"});
  char byte;
  // 0 means no bytes are waiting and no writer is open; a written line would give 1.
  EXPECT_EQ(::read(reader, &byte, 1), 0);
  ::close(reader);
}

TEST_F(ChangeFile, PathsThatWouldForgeLinesAreLeftOutAndLogged) {
  const auto logs = base() / "logs";
  std::filesystem::create_directories(logs);
  diag::set_log_dir(logs);
  std::filesystem::create_directories(data());
  // Written raw, the second path would become two lines: U with /x, then D with /precious.mp3.
  const std::vector<std::string> paths{"/a.mp3", "/x\nD\t/precious.mp3", "/tab\there.mp3", "/cr\r.mp3", "/b.mp3"};
  append_dv_sync(data(), "U", paths);
  EXPECT_EQ(read_file(data() / "dv_sync.txt"), "U\t/a.mp3\nU\t/b.mp3\n");
  if (diag::log_dir() != logs) GTEST_SKIP() << "the log folder was set elsewhere in this process";
  const auto log = read_file(logs / diag::log_file_name(diag::Clock::now()));
  // In the log the line break appears as " | ", so the entry stays on one line.
  EXPECT_NE(log.find("dv_sync.txt: left out a path holding a tab or line break: /x | D\t/precious.mp3"),
            std::string::npos)
      << log;
}

}  // namespace
}  // namespace velmo::djlib
