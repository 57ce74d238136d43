/*
 * Checks the desktop entry and service menus that put the player into file managers, along with
 * the log and status text of each registration. The fixture points XDG_DATA_HOME at a temporary
 * folder and replaces child processes with a recorder, so a run writes real files there but starts
 * no real tool. The files are parsed back into groups and keys and compared by the actions they
 * offer, so key order does not matter. Separate tests cover the status text and the quoting of the
 * program path.
 */
#include "shell/registration.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "shell/desktop_entry.hpp"
#include "support/env_var.hpp"
#include "support/recording_child_processes.hpp"
#include "support/temp_folder.hpp"

namespace velmo::shell {
namespace {

namespace fs = std::filesystem;
using test_support::read_file;

// A desktop file's groups and their keys.
using KeyFile = std::map<std::string, std::map<std::string, std::string>>;

// Splits at the first "=", so a value such as a command may hold more of them. Lines that are
// neither a header nor a key are skipped, and a repeated key keeps its last value.
KeyFile key_file(const std::string& text) {
  KeyFile groups;
  std::string group;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with('[') && line.ends_with(']')) {
      group = line.substr(1, line.size() - 2);
    } else if (const auto eq = line.find('='); eq != std::string::npos) {
      groups[group][line.substr(0, eq)] = line.substr(eq + 1);
    }
  }
  return groups;
}

// A key's list value ("a;b;") as a set.
std::set<std::string> list_of(const std::string& value) {
  std::set<std::string> items;
  std::istringstream in(value);
  for (std::string item; std::getline(in, item, ';');) {
    if (!item.empty()) items.insert(item);
  }
  return items;
}

// The MIME types each action of `files` is offered on, by "Name: Exec": an
// action holds for the types of every file that lists it.
using Offers = std::map<std::string, std::set<std::string>>;

// Merging by name and command lets two files add to one action: enqueue in the audio menu and in
// the folder menu becomes a single offer on audio types plus folders. A file without Actions or
// MimeType makes at() throw, which fails the test.
Offers offered(const std::vector<fs::path>& files) {
  Offers offers;
  for (const auto& file : files) {
    auto groups = key_file(read_file(file));
    // This reference stays valid while the loop below adds groups, because inserting into a
    // std::map does not move its elements.
    const auto& entry = groups["Desktop Entry"];
    for (const auto& id : list_of(entry.at("Actions"))) {
      auto& action = groups["Desktop Action " + id];
      offers[action["Name"] + ": " + action["Exec"]].merge(list_of(entry.at("MimeType")));
    }
  }
  return offers;
}

class RegistrationTest : public ::testing::Test {
 protected:
  fs::path data() const { return base_.path() / "com.velmo.player"; }
  fs::path applications() const { return base_.path() / "applications"; }
  fs::path service_menus() const { return base_.path() / "kio" / "servicemenus"; }
  std::string log() const { return read_file(data() / "explorer-menu.log"); }
  // Takes a Result so that a test can also pass in the failure to find the program's own path.
  std::string run(const Result<fs::path>& program = fs::path("/opt/velmo/velmo")) {
    return register_explorer_menu(data(), children_, program);
  }

  test_support::TempFolder base_;
  // Must be declared after base_, whose path it reads when it is constructed.
  test_support::EnvVar xdg_{"XDG_DATA_HOME", base_.path().c_str()};
  test_support::RecordingChildProcesses children_;
};

TEST_F(RegistrationTest, FirstAndLaterStartsWriteTheFilesRefreshTheCacheAndReport) {
  const auto former_entry = applications() / "com.quorle.standalone.desktop";
  const auto former_menu = service_menus() / "com.quorle.standalone.desktop";
  const auto former_own_menu = service_menus() / "com.velmo.player-enqueue.desktop";
  // Seeds leftovers under earlier names, so that the first run has something to clear away.
  test_support::write_file(former_entry, "[Desktop Entry]\n");
  test_support::write_file(former_menu, "[Desktop Entry]\n");
  test_support::write_file(former_own_menu, "[Desktop Entry]\n");

  EXPECT_EQ(run(), "");
  EXPECT_FALSE(fs::exists(former_entry));
  EXPECT_FALSE(fs::exists(former_menu));
  // The empty marker records that the former product's files were removed, and later runs leave
  // such files alone while it exists.
  EXPECT_EQ(read_file(data() / ".old-menu-removed"), "");

  // Each verb, with its command, on the types it is offered for: the entry's
  // on audio files alone, the service menus' play on audio files and enqueue
  // on audio files and folders.
  const auto entry = applications() / "com.velmo.player.desktop";
  const auto audio_menu = service_menus() / "com.velmo.player-audio.desktop";
  const auto folder_menu = service_menus() / "com.velmo.player-folder.desktop";
  const auto audio = list_of(audio_mime_types());
  ASSERT_TRUE(audio.contains("audio/mpeg") && audio.contains("audio/flac")) << audio_mime_types();
  // Folders are added to the enqueue set alone, so an action to play that was offered on folders
  // would fail the comparison below.
  auto audio_and_folders = audio;
  audio_and_folders.insert("inode/directory");
  const std::string play = "Play in VELMO: \"/opt/velmo/velmo\" %F";
  const std::string enqueue = "Add to VELMO playlist: \"/opt/velmo/velmo\" --enqueue %F";
  EXPECT_EQ(offered({entry}), (Offers{{play, audio}, {enqueue, audio}}));
  EXPECT_EQ(offered({audio_menu, folder_menu}), (Offers{{play, audio}, {enqueue, audio_and_folders}}));
  EXPECT_NE(read_file(entry).find("\nExec=\"/opt/velmo/velmo\" %F\n"), std::string::npos);
  // The service menus have to carry the owner's execute bit, which is checked apart from their
  // content.
  for (const auto& menu : {audio_menu, folder_menu}) {
    EXPECT_EQ(fs::status(menu).permissions() & fs::perms::owner_exec, fs::perms::owner_exec) << menu;
  }
  EXPECT_FALSE(fs::exists(former_own_menu));

  EXPECT_EQ(children_.runs,
            (std::vector<std::vector<std::string>>{{"update-desktop-database", "-q", applications().native()}}));
  // The count of four is the three file writes plus the refresh of the desktop database, which is
  // why a failing tool also counts as a failed write.
  EXPECT_EQ(log(), "VELMO file manager menu registration\r\nexe: /opt/velmo/velmo\r\n"
                   "0 of 4 desktop entry writes failed\r\n\r\n"
                   "ok      write " + entry.native() + "\r\n"
                   "ok      write " + audio_menu.native() + "\r\n"
                   "ok      write " + folder_menu.native() + "\r\n"
                   "ok      update-desktop-database -q " + applications().native() + "\r\n");

  // Later starts leave the former product's entry that reappeared alone,
  // until the marker goes, but never the player's own earlier menu.
  test_support::write_file(former_entry, "x");
  test_support::write_file(former_own_menu, "x");
  // A new program path has to replace the old one in the entry, as happens when the program was
  // moved between starts.
  EXPECT_EQ(run(fs::path("/moved/velmo")), "");
  EXPECT_TRUE(fs::exists(former_entry));
  EXPECT_FALSE(fs::exists(former_own_menu));
  EXPECT_NE(read_file(applications() / "com.velmo.player.desktop").find("Exec=\"/moved/velmo\" %F"), std::string::npos);
  // With the marker gone, the next run does the one-time removal again.
  fs::remove(data() / ".old-menu-removed");
  run();
  EXPECT_FALSE(fs::exists(former_entry));
}

// Each case makes one of the four steps fail and expects the same status; the log tells the cases
// apart. The tool's error text is trimmed, so " \n" leaves nothing after the arrow and "bad
// folder\n" loses its line end. A tool that could not be started contributes its error sentence
// instead.
TEST_F(RegistrationTest, FailuresAreCountedAndNamedInTheLog) {
  struct Case {
    const char* what;
    Result<desktop::ProcessOutput> tool;
    bool applications_is_file;
    const char* status;
    const char* tool_line_end;
  };
  const Case cases[] = {
      {"tool fails silently", desktop::ProcessOutput{1, "", " \n"}, false,
       "could not register (1 of 4 desktop entry writes failed)", "  ->  \r\n"},
      {"tool says why", desktop::ProcessOutput{2, "", "bad folder\n"}, false,
       "could not register (1 of 4 desktop entry writes failed)", "  ->  bad folder\r\n"},
      {"tool missing", fail("No such file or directory (os error 2)"), false,
       "could not register (1 of 4 desktop entry writes failed)", "  ->  No such file or directory (os error 2)\r\n"},
      {"applications is a file", desktop::ProcessOutput{}, true,
       "could not register (1 of 4 desktop entry writes failed)", ""},
  };
  for (const auto& c : cases) {
    // Starting from an empty base keeps files written by one case from helping the next.
    fs::remove_all(base_.path());
    fs::create_directories(base_.path());
    if (c.applications_is_file) test_support::write_file(applications(), "not a folder");
    children_.answer = c.tool;
    EXPECT_EQ(run(), c.status) << c.what;
    const std::string text = log();
    EXPECT_NE(text.find("\r\n1 of 4 desktop entry writes failed\r\n"), std::string::npos) << c.what;
    // Only the entry is written straight into the applications folder; the service menus lie below
    // "kio", so one failure is expected here and not three.
    if (c.applications_is_file) {
      EXPECT_NE(text.find("FAILED  write " + (applications() / "com.velmo.player.desktop").native() + "  ->  "),
                std::string::npos) << text;
    } else {
      EXPECT_TRUE(text.ends_with(std::string("FAILED  update-desktop-database -q ") + applications().native() +
                                 c.tool_line_end)) << text;
    }
  }
}

// The program path is checked before any file is written or tool is run. The status carries the
// reason, and the log holds one line in place of the usual report.
TEST_F(RegistrationTest, WithoutAProgramPathNothingIsWritten) {
  EXPECT_EQ(run(fail("Permission denied (os error 13)")), "could not register (Permission denied (os error 13))");
  EXPECT_EQ(log(), "registration did not run: could not register (Permission denied (os error 13))\r\n");
  // A newline would end the Exec line early and turn the rest of the path into a line of its own.
  EXPECT_EQ(run(fs::path("/opt/evil\n/velmo")),
            "could not register (the program path holds a control character)");
  EXPECT_FALSE(fs::exists(applications() / "com.velmo.player.desktop"));
  EXPECT_TRUE(children_.runs.empty());
}

// With neither XDG_DATA_HOME nor HOME set there is no folder to register in, yet the log is still
// written, because its folder is passed in separately.
TEST(RegistrationWithoutBase, IsUnknownPath) {
  test_support::TempFolder data;
  test_support::EnvVar xdg("XDG_DATA_HOME", nullptr);
  test_support::EnvVar home("HOME", nullptr);
  test_support::RecordingChildProcesses children;
  EXPECT_EQ(register_explorer_menu(data.path(), children, fs::path("/v")), "could not register (unknown path)");
  EXPECT_EQ(read_file(data.path() / "explorer-menu.log"),
            "registration did not run: could not register (unknown path)\r\n");
  EXPECT_TRUE(children.runs.empty());
}

// The first text set stays, and a later empty one does not clear it. The opening expectation needs
// a process in which no earlier test has set a status.
TEST(RegistrationStatus, IsEmptyUntilSetAndThenKeepsTheFirstText) {
  EXPECT_EQ(registration_status(), "");
  set_registration_status("could not register (unknown path)");
  set_registration_status("");
  EXPECT_EQ(registration_status(), "could not register (unknown path)");
}

// Two layers of escaping add up. Inside quotes, a double quote, dollar sign, backtick or backslash
// gets a backslash before it, and the file format then doubles each backslash. So a quote ends up
// behind two backslashes, and one backslash becomes four. A percent sign is doubled because it
// starts a field code. Control characters give no result, while UTF-8 bytes pass unchanged.
TEST(ExecArgument, QuotesAndEscapesByTheDesktopEntryRules) {
  struct Case {
    const char* program;
    std::optional<std::string> exec;
  } cases[] = {
      {"/usr/bin/velmo", R"("/usr/bin/velmo")"},
      {"/opt/my apps/velmo", R"("/opt/my apps/velmo")"},
      {"/o/\"q\"/v", R"("/o/\\"q\\"/v")"},
      {"/o/$HOME/`id`/v", R"("/o/\\$HOME/\\`id\\`/v")"},
      {"/o/a\\b/v", R"("/o/a\\\\b/v")"},
      {"/o/100%/v", R"("/o/100%%/v")"},
      {"/o/caf\xC3\xA9/v", "\"/o/caf\xC3\xA9/v\""},
      {"/o/tab\t/v", std::nullopt},
      {"/o/del\x7F/v", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(exec_argument(c.program), c.exec) << c.program;
}

}  // namespace
}  // namespace velmo::shell
