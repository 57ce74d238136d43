#include "shell/registration.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "shell/desktop_entry.hpp"
#include "support/env_var.hpp"
#include "support/recording_child_processes.hpp"
#include "support/temp_folder.hpp"

namespace velmo::shell {
namespace {

namespace fs = std::filesystem;
using test_support::read_file;

class RegistrationTest : public ::testing::Test {
 protected:
  fs::path data() const { return base_.path() / "com.velmo.player"; }
  fs::path applications() const { return base_.path() / "applications"; }
  fs::path service_menus() const { return base_.path() / "kio" / "servicemenus"; }
  std::string log() const { return read_file(data() / "explorer-menu.log"); }
  std::string run(const Result<fs::path>& program = fs::path("/opt/velmo/velmo")) {
    return register_explorer_menu(data(), children_, program);
  }

  test_support::TempFolder base_;
  test_support::EnvVar xdg_{"XDG_DATA_HOME", base_.path().c_str()};
  test_support::RecordingChildProcesses children_;
};

TEST_F(RegistrationTest, FirstAndLaterStartsWriteTheFilesRefreshTheCacheAndReport) {
  const auto former_entry = applications() / "com.quorle.standalone.desktop";
  const auto former_menu = service_menus() / "com.quorle.standalone.desktop";
  test_support::write_file(former_entry, "[Desktop Entry]\n");
  test_support::write_file(former_menu, "[Desktop Entry]\n");

  EXPECT_EQ(run(), "");
  EXPECT_FALSE(fs::exists(former_entry));
  EXPECT_FALSE(fs::exists(former_menu));
  EXPECT_EQ(read_file(data() / ".old-menu-removed"), "");

  // Both verbs, in the entry and in the file manager's menu.
  const std::string verbs =
      "\n[Desktop Action play]\n"
      "Name=Play in VELMO\n"
      "Icon=com.velmo.player\n"
      "Exec=\"/opt/velmo/velmo\" %F\n"
      "\n"
      "[Desktop Action enqueue]\n"
      "Name=Add to VELMO playlist\n"
      "Icon=com.velmo.player\n"
      "Exec=\"/opt/velmo/velmo\" --enqueue %F\n";
  const auto menu = service_menus() / "com.velmo.player-enqueue.desktop";
  for (const auto& file : {applications() / "com.velmo.player.desktop", menu}) {
    const std::string text = read_file(file);
    EXPECT_NE(text.find("\nActions=play;enqueue;\n"), std::string::npos) << text;
    EXPECT_TRUE(text.ends_with(verbs)) << text;
  }
  const std::string entry = read_file(applications() / "com.velmo.player.desktop");
  EXPECT_NE(entry.find("\nExec=\"/opt/velmo/velmo\" %F\n"), std::string::npos);
  EXPECT_NE(entry.find("MimeType=audio/mpeg;"), std::string::npos);
  EXPECT_NE(read_file(menu).find("inode/directory;"), std::string::npos);
  EXPECT_EQ(fs::status(menu).permissions() & fs::perms::owner_exec, fs::perms::owner_exec);

  EXPECT_EQ(children_.runs,
            (std::vector<std::vector<std::string>>{{"update-desktop-database", "-q", applications().native()}}));
  EXPECT_EQ(log(), "VELMO file manager menu registration\r\nexe: /opt/velmo/velmo\r\n"
                   "0 of 3 desktop entry writes failed\r\n\r\n"
                   "ok      write " + (applications() / "com.velmo.player.desktop").native() + "\r\n"
                   "ok      write " + menu.native() + "\r\n"
                   "ok      update-desktop-database -q " + applications().native() + "\r\n");

  // Later starts leave a former entry that reappeared alone, until the marker goes.
  test_support::write_file(former_entry, "x");
  EXPECT_EQ(run(fs::path("/moved/velmo")), "");
  EXPECT_TRUE(fs::exists(former_entry));
  EXPECT_NE(read_file(applications() / "com.velmo.player.desktop").find("Exec=\"/moved/velmo\" %F"), std::string::npos);
  fs::remove(data() / ".old-menu-removed");
  run();
  EXPECT_FALSE(fs::exists(former_entry));
}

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
       "could not register (1 of 3 desktop entry writes failed)", "  ->  \r\n"},
      {"tool says why", desktop::ProcessOutput{2, "", "bad folder\n"}, false,
       "could not register (1 of 3 desktop entry writes failed)", "  ->  bad folder\r\n"},
      {"tool missing", fail("No such file or directory (os error 2)"), false,
       "could not register (1 of 3 desktop entry writes failed)", "  ->  No such file or directory (os error 2)\r\n"},
      {"applications is a file", desktop::ProcessOutput{}, true,
       "could not register (1 of 3 desktop entry writes failed)", ""},
  };
  for (const auto& c : cases) {
    fs::remove_all(base_.path());
    fs::create_directories(base_.path());
    if (c.applications_is_file) test_support::write_file(applications(), "not a folder");
    children_.answer = c.tool;
    EXPECT_EQ(run(), c.status) << c.what;
    const std::string text = log();
    EXPECT_NE(text.find("\r\n1 of 3 desktop entry writes failed\r\n"), std::string::npos) << c.what;
    if (c.applications_is_file) {
      EXPECT_NE(text.find("FAILED  write " + (applications() / "com.velmo.player.desktop").native() + "  ->  "),
                std::string::npos) << text;
    } else {
      EXPECT_TRUE(text.ends_with(std::string("FAILED  update-desktop-database -q ") + applications().native() +
                                 c.tool_line_end)) << text;
    }
  }
}

TEST_F(RegistrationTest, WithoutAProgramPathNothingIsWritten) {
  EXPECT_EQ(run(fail("Permission denied (os error 13)")), "could not register (Permission denied (os error 13))");
  EXPECT_EQ(log(), "registration did not run: could not register (Permission denied (os error 13))\r\n");
  EXPECT_EQ(run(fs::path("/opt/evil\n/velmo")),
            "could not register (the program path holds a control character)");
  EXPECT_FALSE(fs::exists(applications() / "com.velmo.player.desktop"));
  EXPECT_TRUE(children_.runs.empty());
}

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

TEST(RegistrationStatus, IsEmptyUntilSetAndThenKeepsTheFirstText) {
  EXPECT_EQ(registration_status(), "");
  set_registration_status("could not register (unknown path)");
  set_registration_status("");
  EXPECT_EQ(registration_status(), "could not register (unknown path)");
}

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
