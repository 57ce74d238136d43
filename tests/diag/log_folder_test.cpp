/*
 * Checks the log folder's upkeep, the joined text of its log files and the two commands built on
 * them, using real files in temporary folders. prepare_log_folder is given the current time, so
 * files are back-dated instead of waited for. The command tests reach their folder through
 * set_log_dir, whose setting outlasts a single call, so each of them sets it first.
 */
#include "diag/log_folder.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "diag/diag_log.hpp"
#include "diag/commands.hpp"
#include "support/recording_opener.hpp"
#include "support/temp_folder.hpp"

namespace velmo::diag {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono;
using test_support::RecordingOpener;
using test_support::TempFolder;

TEST(LogFolder, StartRemovesOnlyFilesOlderThanAWeek) {
  TempFolder root;
  const auto logs = root.path() / "logs";
  const auto now = fs::file_time_type::clock::now();
  // Writing a file stamps it with the real time, so the age is set after the write. It counts back
  // from the same `now` that is passed to prepare_log_folder, which keeps 6 and 8 days clearly on
  // either side of the limit.
  const auto aged = [&](const std::string& name, days age) {
    const auto file = root.write("logs/" + name, "x\n");
    fs::last_write_time(file, now - age);
  };
  aged("log-old.txt", days(8));
  aged("other.bin", days(8));  // no name pattern applies
  aged("log-recent.txt", days(6));
  // At 30 days the subfolder is well past the limit, so its survival shows that age alone does not
  // remove a directory.
  fs::create_directories(logs / "sub");
  fs::last_write_time(logs / "sub", now - days(30));

  prepare_log_folder(logs, now);

  EXPECT_FALSE(fs::exists(logs / "log-old.txt"));
  EXPECT_FALSE(fs::exists(logs / "other.bin"));
  EXPECT_TRUE(fs::exists(logs / "log-recent.txt"));
  EXPECT_TRUE(fs::is_directory(logs / "sub"));
}

TEST(LogFolder, StartCreatesAMissingFolder) {
  TempFolder root;
  // Neither "data" nor "logs" exists yet, so both levels have to be made.
  prepare_log_folder(root.path() / "data" / "logs", fs::file_time_type::clock::now());
  EXPECT_TRUE(fs::is_directory(root.path() / "data" / "logs"));
}

TEST(LogFolder, TextFilesAreThoseEndingInLowerCaseTxt) {
  for (const char* yes : {"log-2026-03-09.txt", "notes.txt", "a.b.txt"}) EXPECT_TRUE(is_log_text_file(yes)) << yes;
  // ".txt" has the right ending but no name before it, and "a.txt/" ends in a slash.
  for (const char* no : {"LOG.TXT", "a.Txt", ".txt", "txt", "a.txt.bak", "a.txt/"}) EXPECT_FALSE(is_log_text_file(no)) << no;
}

TEST(LogTail, FilesInNameOrderEachUnderItsHeader) {
  TempFolder dir;
  // Written newest first, so the expected order can come from the names but not from the order of
  // creation.
  dir.write("log-2026-03-10.txt", "new\n");
  dir.write("log-2026-03-09.txt", "old\n");
  dir.write("notes.txt", "n\n");
  dir.write("LOG.TXT", "upper\n");
  dir.write(".txt", "dot\n");
  dir.write("log-2026-03-08.txt", "bad \xFF utf8\n");  // counts as empty
  EXPECT_EQ(read_log_tail(dir.path()),
            "--- log-2026-03-08.txt\n"
            "--- log-2026-03-09.txt\nold\n"
            "--- log-2026-03-10.txt\nnew\n"
            "--- notes.txt\nn\n");
}

TEST(LogTail, CutToTheLast60000BytesStoppingAtTheFileThatFillsIt) {
  TempFolder dir;
  dir.write("log-2026-03-07.txt", "never read\n");
  dir.write("log-2026-03-08.txt", std::string(40000, 'a'));
  dir.write("log-2026-03-09.txt", std::string(30000, 'b'));
  const std::string tail = read_log_tail(dir.path());
  ASSERT_EQ(tail.size(), kLogTailBytes);
  // The header takes 23 bytes, so the newer file fills 30,023 of the 60,000. The remaining 29,977
  // come from the end of the 40,000 'a's, which cuts off that file's own header.
  const std::string newer = "--- log-2026-03-09.txt\n" + std::string(30000, 'b');
  EXPECT_EQ(tail, std::string(kLogTailBytes - newer.size(), 'a') + newer);
}

TEST(LogTail, CutNeverSplitsACharacter) {
  TempFolder dir;
  // 2-byte characters and one final line feed: the last 60,000 bytes begin
  // in the middle of a character, which is left out.
  std::string text;
  // 31,000 characters make 62,000 bytes, 62,001 with the line feed. The last 60,000 start at
  // offset 2,001, the second byte of a character, so 59,999 are left.
  for (int i = 0; i < 31000; ++i) text += "\xC3\xA9";
  dir.write("log-2026-03-09.txt", text + "\n");
  const std::string tail = read_log_tail(dir.path());
  EXPECT_EQ(tail.size(), kLogTailBytes - 1);
  EXPECT_EQ(tail.substr(0, 2), "\xC3\xA9");
}

TEST(LogTail, UnreadableFolderGivesEmptyText) {
  TempFolder dir;
  EXPECT_EQ(read_log_tail(dir.path() / "missing"), "");
}

TEST(LogCommands, WithoutALogFolderOpenRefusesAndReadIsEmpty) {
  set_log_dir(std::nullopt);
  RecordingOpener opener;
  const auto opened = diag_open(&opener);
  ASSERT_FALSE(opened);
  EXPECT_EQ(opened.error(), "no log folder");
  EXPECT_TRUE(opener.uris.empty());
  EXPECT_EQ(diag_read(), "");
}

TEST(LogCommands, OpenHandsTheFolderToTheOpenerAsAFileUri) {
  TempFolder root;
  // The space and the '#' must be percent-encoded; a bare '#' would end the path and begin a
  // fragment.
  const auto logs = root.path() / "my logs#1";
  fs::create_directories(logs);
  root.write("my logs#1/log-2026-03-09.txt", "line\n");
  set_log_dir(logs);

  RecordingOpener opener(fail("no file manager here"));  // its failure is not the caller's concern
  const auto opened = diag_open(&opener);
  ASSERT_TRUE(opened) << opened.error();
  EXPECT_EQ(*opened, logs.native());
  ASSERT_EQ(opener.uris.size(), 1u);
  EXPECT_EQ(opener.uris[0], "file://" + root.path().native() + "/my%20logs%231");
  EXPECT_EQ(diag_read(), "--- log-2026-03-09.txt\nline\n");
  // The folder is deleted when the test ends, so the setting must not go on pointing to it.
  set_log_dir(std::nullopt);
}

}  // namespace
}  // namespace velmo::diag
