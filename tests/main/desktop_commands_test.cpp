/*
 * Checks the commands that hand work to the desktop: opening an address in the browser and
 * choosing songs or a folder. A recording opener and scripted dialogs stand in for the desktop, so
 * each test sets the user's choice beforehand and then looks at both the answer and what the
 * desktop was asked for.
 */
#include <gtest/gtest.h>

#include "fake_host.hpp"
#include "main/commands.hpp"
#include "support/recording_opener.hpp"
#include "support/temp_folder.hpp"

using namespace velmo::command;
using namespace velmo::main;
using velmo::Json;
using velmo::test_support::FakeHost;
using velmo::test_support::RecordingOpener;
using velmo::test_support::TempFolder;
namespace fs = std::filesystem;

namespace {

// Answers with the files or folder a test has set and keeps the title and filters it was shown. An
// empty list or an unset folder plays the part of a cancelled dialog.
class ScriptedDialogs : public velmo::desktop::Dialogs {
 public:
  std::vector<fs::path> files;
  std::optional<fs::path> folder;
  std::vector<velmo::desktop::FileFilter> filters_seen;
  std::string title;
  std::vector<fs::path> choose_files(std::string_view t, const std::vector<velmo::desktop::FileFilter>& f) override {
    title = t;
    filters_seen = f;
    return files;
  }
  std::optional<fs::path> choose_folder(std::string_view t) override {
    title = t;
    return folder;
  }
  std::optional<fs::path> choose_file(std::string_view, const std::vector<velmo::desktop::FileFilter>&) override {
    return std::nullopt;
  }
};

TEST(OpenUrl, OnlyAddressesBeginningWithHttpsReachTheBrowser) {
  struct Case {
    const char* url;
    bool opened;
  } cases[] = {
      {"https://example.org/search?q=a%20b&tbm=isch", true},
      {"https://", true},
      {"HTTPS://example.org/", false},
      {"Https://example.org/", false},
      {"http://example.org/", false},
      {" https://example.org/", false},
      {"file:///etc/passwd", false},
      {"example.org", false},
      {"https:/", false},
      {"", false},
  };
  for (const auto& c : cases) {
    RecordingOpener opener(velmo::fail("no browser"));  // a browser that does not start changes nothing
    EXPECT_EQ(open_url(opener, c.url), c.opened) << c.url;
    // The address must arrive unchanged, and a refused one must not reach the opener at all.
    EXPECT_EQ(opener.uris, c.opened ? std::vector<std::string>{c.url} : std::vector<std::string>{}) << c.url;
  }
}

TEST(PickFiles, OffersTheAudioFilterAndAnswersThePathsInOrder) {
  ScriptedDialogs dialogs;
  // The lone byte E9 is not valid UTF-8, so the answer carries the replacement character in its
  // place and can still be sent as JSON.
  dialogs.files = {"/music/b.flac", "/music/a.mp3", "/music/caf\xE9.ogg"};  // Latin-1 byte in the name
  EXPECT_EQ(pick_files(dialogs), (std::vector<std::string>{"/music/b.flac", "/music/a.mp3", "/music/caf\uFFFD.ogg"}));
  EXPECT_EQ(dialogs.title, "Add songs");
  ASSERT_EQ(dialogs.filters_seen.size(), 1u);
  EXPECT_EQ(dialogs.filters_seen[0].name, "Audio");
  EXPECT_EQ(dialogs.filters_seen[0].extensions,
            (std::vector<std::string>{"mp3", "wav", "flac", "ogg", "m4a", "aac", "opus", "webm"}));

  dialogs.files.clear();  // cancelled
  EXPECT_TRUE(pick_files(dialogs).empty());
}

TEST(PickFolder, AnswersTheAudioFilesBelowTheChosenFolder) {
  TempFolder dir;
  // The capitals show that the extension is matched without regard to case.
  dir.write("b.MP3");
  dir.write("cover.jpg");
  dir.write("sub/a.flac");
  FakeHost host;
  ScriptedDialogs dialogs;
  dialogs.folder = dir.path();
  EXPECT_EQ(pick_folder(dialogs, host, 10), (Json{dir.str() + "/b.MP3", dir.str() + "/sub/a.flac"}));
  // The folder is walked away from the main thread, in a single run.
  EXPECT_EQ(host.off_main_runs, 1);
  EXPECT_EQ(dialogs.title, "Add a folder");
  // Past the walk's limit the answer says where it stopped.
  EXPECT_EQ(pick_folder(dialogs, host, 1), (Json{dir.str() + "/b.MP3", Json{{"cut_at", 1}}}));
}

TEST(PickFolder, PicturesOnlyOrCancelAnswerEmpty) {
  TempFolder dir;
  dir.write("front.jpg");
  dir.write("back.png");
  FakeHost host;
  ScriptedDialogs dialogs;
  dialogs.folder = dir.path();
  EXPECT_TRUE(pick_folder(dialogs, host, 10).empty());

  dialogs.folder.reset();
  // Set back to zero because the first call has already counted its walk.
  host.off_main_runs = 0;
  EXPECT_TRUE(pick_folder(dialogs, host, 10).empty());
  // A cancelled dialog leaves nothing to walk, so no work is sent off the main thread.
  EXPECT_EQ(host.off_main_runs, 0);
}

}  // namespace
