/*
 * Checks that reading a file as text accepts only regular files of valid UTF-8 within a byte
 * limit, and names the reason otherwise.
 */
#include "util/file_text.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/temp_folder.hpp"
#include "util/os_error.hpp"

namespace velmo {
namespace {

using test_support::TempFolder;

// Files another program may have put in place: none of them waits or reads
// without end.
TEST(ReadFileText, RegularFilesUpToTheLimitOnly) {
  TempFolder dir;
  dir.write("ok.txt", "12345");
  dir.write("bad.txt", "\xC3");
  std::filesystem::create_directory(dir.path() / "folder");
  // Opening a fifo for reading normally blocks until a writer comes, and /dev/zero never ends, so
  // a reader without a check of the file type would hang or read on.
  ASSERT_EQ(::mkfifo((dir.str() + "/fifo").c_str(), 0600), 0);
  std::filesystem::create_symlink("/dev/zero", dir.path() / "zero");
  struct Case {
    const char* name;
    uint64_t limit;
    std::string want;
  };
  // The limit is inclusive: 5 bytes pass at 5 and fail at 4. The message gives whole KiB, so a
  // limit of 4 reads as 0 KiB.
  const Case cases[] = {
      {"ok.txt", 5, "ok 12345"},
      {"ok.txt", 4 * 1024, "ok 12345"},
      {"ok.txt", 4, "error larger than 0 KiB"},
      {"ok.txt", 4 * 1024 * 1024 + 1, "ok 12345"},
      {"bad.txt", 5, "error stream did not contain valid UTF-8"},
      {"missing", 5, "error " + os_error_text(ENOENT)},
      {"folder", 5, "error " + os_error_text(EISDIR)},
      {"fifo", kSettingsTextLimit, "error not a regular file"},
      {"zero", kSettingsTextLimit, "error not a regular file"},
  };
  for (const Case& c : cases) {
    const auto read = read_file_text(dir.path() / c.name, c.limit);
    EXPECT_EQ(read ? "ok " + *read : "error " + read.error(), c.want) << c.name << " " << c.limit;
  }
  // One byte over the limit is already refused.
  dir.write("big.txt", std::string(kLyricsTextLimit + 1, 'x'));
  EXPECT_EQ(read_file_text(dir.path() / "big.txt", kLyricsTextLimit).error(), "larger than 1 MiB");
}

}  // namespace
}  // namespace velmo
