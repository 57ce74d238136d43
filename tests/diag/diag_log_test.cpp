/*
 * Checks the diagnostic log: how a line is formatted, which dated file it goes to, and what
 * happens with no folder, a missing one or a flood of lines. The formatting tests pass fixed
 * times, while those that use the log folder set it for the whole process and go by the real
 * clock. The fixture therefore clears that folder after each test, along with the time zone it had
 * set.
 */
#include "diag/diag_log.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <fstream>

#include "support/env_var.hpp"
#include "support/temp_folder.hpp"

namespace velmo::diag {
namespace {

using namespace std::chrono;
using test_support::read_file;
using test_support::TempFolder;

Clock::time_point at(int y, unsigned mo, unsigned d, int h, int mi, int s, int ms) {
  return Clock::time_point(sys_days(year(y) / mo / d)) + hours(h) + minutes(mi) + seconds(s) + milliseconds(ms);
}

std::string repeat(std::string_view piece, size_t n) {
  std::string out;
  for (size_t i = 0; i < n; ++i) out += piece;
  return out;
}

// The time stamps must be UTC whatever the local zone says.
class DiagLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tz_.set("Pacific/Kiritimati");  // UTC+14: every UTC hour lands on another date
    // The C library reads a changed TZ only when told to.
    tzset();
  }
  void TearDown() override {
    tz_.restore();
    tzset();
    set_log_dir(std::nullopt);
  }
  test_support::EnvVar tz_{"TZ"};
};

TEST_F(DiagLogTest, LineRules) {
  const auto t = at(2026, 3, 9, 14, 3, 7, 45);
  // Carriage returns go first, then the text is cut to 2000 characters, and only then do line
  // feeds become " | ". So 2001 line feeds give 2000 separators, and 2100 two-byte characters are
  // cut to 4000 bytes.
  struct Case {
    const char* what;
    std::string text;
    std::string body;
  } cases[] = {
      {"plain text", "hello", "hello"},
      {"CR LF between words", "first\r\nsecond", "first | second"},
      {"lone LF and trailing LF", "a\nb\n", "a | b | "},
      {"lone CRs vanish", "a\rb\r", "ab"},
      {"empty", "", ""},
      {"only CRs", "\r\r\r", ""},
      {"cut to 2000 characters", repeat("x", 2500), repeat("x", 2000)},
      {"CRs before the cut do not count", repeat("\r", 300) + repeat("x", 2500), repeat("x", 2000)},
      {"cut counts characters, not bytes", repeat("\xC3\xA9", 2100), repeat("\xC3\xA9", 2000)},
      {"LFs count before they become ' | '", repeat("\n", 2001), repeat(" | ", 2000)},
  };
  for (const auto& c : cases)
    EXPECT_EQ(format_log_line(c.text, t), "14:03:07.045 " + c.body + "\n") << c.what;
}

TEST_F(DiagLogTest, TimesAndFileNamesAreUtc) {
  struct Case {
    Clock::time_point t;
    const char* stamp;
    const char* file;
  } cases[] = {
      {at(2026, 3, 9, 14, 3, 7, 45), "14:03:07.045", "log-2026-03-09.txt"},
      {at(2026, 12, 31, 23, 59, 59, 999), "23:59:59.999", "log-2026-12-31.txt"},
      {at(2001, 1, 2, 0, 0, 0, 0), "00:00:00.000", "log-2001-01-02.txt"},
      {Clock::time_point{} - hours(30), "00:00:00.000", "log-1970-01-01.txt"},  // before 1970
  };
  // The last case lies 30 hours before the epoch and is written as the epoch itself.
  for (const auto& c : cases) {
    EXPECT_EQ(format_log_line("x", c.t), std::string(c.stamp) + " x\n");
    EXPECT_EQ(log_file_name(c.t), c.file);
  }
}

TEST_F(DiagLogTest, LinesAcrossMidnightGoToTwoFiles) {
  TempFolder dir;
  // 20 ms lie between the first two lines. In the fixture's zone both fall on 10 March, at 13:59
  // and 14:00, so a file chosen by local date would hold all three.
  append_log_line(dir.path(), "late", at(2026, 3, 9, 23, 59, 59, 990));
  append_log_line(dir.path(), "early", at(2026, 3, 10, 0, 0, 0, 10));
  append_log_line(dir.path(), "later", at(2026, 3, 10, 0, 0, 1, 0));
  EXPECT_EQ(read_file(dir.path() / "log-2026-03-09.txt"), "23:59:59.990 late\n");
  EXPECT_EQ(read_file(dir.path() / "log-2026-03-10.txt"), "00:00:00.010 early\n00:00:01.000 later\n");
}

TEST_F(DiagLogTest, NothingIsWrittenWithoutALogFolder) {
  TempFolder dir;
  set_log_dir(dir.path());
  write_diag_line("kept");
  set_log_dir(std::nullopt);
  write_diag_line("dropped");
  const auto file = dir.path() / log_file_name(Clock::now());
  const std::string content = read_file(file);
  EXPECT_NE(content.find("kept"), std::string::npos);
  EXPECT_EQ(content.find("dropped"), std::string::npos);
}

TEST_F(DiagLogTest, MissingFolderLosesTheLineQuietly) {
  TempFolder dir;
  append_log_line(dir.path() / "gone", "lost", Clock::now());
  // The folder is not created for the line either.
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "gone"));
}

// A page that floods the log must not start a thread per line, and every
// line is in the file once flushed (as at the program's end).
TEST_F(DiagLogTest, AFloodOfLinesUsesOneWriterThreadAndAllReachTheFileWhenFlushed) {
  TempFolder dir;
  set_log_dir(dir.path());
  constexpr int kLines = 3000;
  for (int i = 0; i < kLines; ++i) log_line_async("[main] line " + std::to_string(i));
  EXPECT_EQ(log_writer_threads(), 1u);

  // The lines are written by another thread, so the files can be counted only after this returns.
  flush_log_lines();
  int lines = 0;
  // Counting over all files keeps the sum right when the run crosses midnight and fills two.
  for (const auto& file : std::filesystem::directory_iterator(dir.path())) {
    const std::string content = read_file(file.path());
    lines += static_cast<int>(std::count(content.begin(), content.end(), '\n'));
  }
  EXPECT_EQ(lines, kLines);
}

}  // namespace
}  // namespace velmo::diag
