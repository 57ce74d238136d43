/*
 * Runs the own-library commands against a real database in a temporary folder, with a fake in
 * place of the folder dialog. Adding a root goes from the dialog's answer to a stored row and then
 * to a scan in the background, so tests wait for the scan before they look at its summary or add
 * again. Removal is checked by putting rows in with SQL and reading back what is left. Failures
 * are set up by making the database impossible to open.
 */
#include "ownlib/commands.hpp"

#include <gtest/gtest.h>

#include "desktop/dialogs.hpp"
#include "scan_helpers.hpp"

namespace fs = std::filesystem;
using namespace velmo::ownlib;
using velmo::ownlib::testing::Library;

namespace {

// Stands in for the desktop dialogs: choose_folder hands out the preset folder and records the
// call, and the two file choosers answer as if nothing was picked.
class FakeDialogs : public velmo::desktop::Dialogs {
 public:
  // Left empty, it plays a dialog the user cancelled.
  std::optional<fs::path> folder;
  int shown = 0;
  std::string title;

  std::vector<fs::path> choose_files(std::string_view, const std::vector<velmo::desktop::FileFilter>&) override {
    return {};
  }
  std::optional<fs::path> choose_folder(std::string_view t) override {
    ++shown;
    title = t;
    return folder;
  }
  std::optional<fs::path> choose_file(std::string_view, const std::vector<velmo::desktop::FileFilter>&) override {
    return std::nullopt;
  }
};

TEST(OwnCommands, StateBeforeAnyScan) {
  Library lib;
  EXPECT_EQ(own_state(lib.own()).dump(), R"({"running":false,"done":0,"total":0,"last":""})");
}

TEST(OwnCommands, CancelledDialogAnswersEmptyAndChangesNothing) {
  Library lib;
  FakeDialogs dialogs;
  // Cancelling is a success with an empty path, not an error, so the caller can tell it from a
  // failed add.
  EXPECT_EQ(own_add_root(lib.own(), dialogs), "");
  EXPECT_EQ(dialogs.shown, 1);
  EXPECT_EQ(dialogs.title, "Add a folder");
  EXPECT_TRUE(own_roots(lib.own()).empty());
  EXPECT_FALSE(lib.own().progress().running);
  EXPECT_EQ(lib.own().progress().last(), "");
}

TEST(OwnCommands, AddingARootStoresItOnceAndScans) {
  Library lib;
  lib.music().write("a.mp3");
  FakeDialogs dialogs;
  dialogs.folder = lib.music().path();
  EXPECT_EQ(own_add_root(lib.own(), dialogs), lib.music().str());
  EXPECT_EQ(lib.wait_for_scan(), "1 songs - 1 new, 0 changed, 0 gone");
  // Adding the same folder again stores no second row but still starts a scan: the summary changes
  // from 1 new to 0 new. The wait above matters, because a request made during a running scan
  // starts no other.
  EXPECT_EQ(own_add_root(lib.own(), dialogs), lib.music().str());
  EXPECT_EQ(lib.wait_for_scan(), "1 songs - 0 new, 0 changed, 0 gone");
  EXPECT_EQ(own_roots(lib.own()), std::vector<std::string>{lib.music().str()});
}

// A folder whose name is not valid UTF-8 (a Latin-1 "é") would be stored
// with U+FFFD, a path that names no folder: it is refused in words.
TEST(OwnCommands, AFolderWhoseNameIsNotTextIsRefused) {
  Library lib;
  lib.music().write("Caf\xe9/a.mp3");
  FakeDialogs dialogs;
  dialogs.folder = lib.music().path() / "Caf\xe9";
  const auto added = own_add_root(lib.own(), dialogs);
  ASSERT_FALSE(added);
  // The message must itself be valid text, so the byte E9 is shown as U+FFFD.
  EXPECT_EQ(added.error(), lib.music().str() + "/Caf\xef\xbf\xbd - its name is not valid text; rename the folder "
                                               "and add it again");
  EXPECT_TRUE(own_roots(lib.own()).empty());
  EXPECT_FALSE(lib.own().progress().running);
}

TEST(OwnCommands, AddingFailsWithTheDatabaseError) {
  Library lib;
  // A folder at the database's path makes every later attempt to open it fail, even for a user
  // whom file permissions do not stop.
  fs::remove_all(lib.own().db());
  fs::create_directory(lib.own().db());
  FakeDialogs dialogs;
  dialogs.folder = "/music";
  const auto added = own_add_root(lib.own(), dialogs);
  ASSERT_FALSE(added);
  EXPECT_EQ(added.error(), "unable to open database file");
  EXPECT_FALSE(lib.own().progress().running);
  EXPECT_TRUE(own_roots(lib.own()).empty());
}

TEST(OwnCommands, RemovingARootRemovesTheSongsBelowItOnly) {
  struct Case {
    const char* path;
    std::vector<std::string> tracks_left;
    std::vector<std::string> roots_left;
  };
  const std::vector<std::string> all_roots = {"", "/m/Music", "/m/Music//", "/m/Müsik"};
  // Removing "/m/Music" takes the songs under "/m/Music/", so Music2 and Musical.mp3 stay although
  // they begin with the same letters. In "/m/Müsik/" the ü is one character but two bytes, so a
  // byte count would compare the wrong length.
  const Case cases[] = {
      {"/m/Music", {"/m/Music2/b.mp3", "/m/Musical.mp3", "/m/Müsik/d.mp3"}, {"", "/m/Music//", "/m/Müsik"}},
      // Trailing separators give the same prefix, but only the exact root row goes.
      {"/m/Music//", {"/m/Music2/b.mp3", "/m/Musical.mp3", "/m/Müsik/d.mp3"}, {"", "/m/Music", "/m/Müsik"}},
      // Case counts.
      {"/m/music", {"/m/Music/a.mp3", "/m/Music/sub/c.mp3", "/m/Music2/b.mp3", "/m/Musical.mp3", "/m/Müsik/d.mp3"},
       all_roots},
      // Characters, not bytes, measure the prefix.
      {"/m/Müsik", {"/m/Music/a.mp3", "/m/Music/sub/c.mp3", "/m/Music2/b.mp3", "/m/Musical.mp3"},
       {"", "/m/Music", "/m/Music//"}},
      // An empty path names no folder: its row goes, every song stays.
      {"", {"/m/Music/a.mp3", "/m/Music/sub/c.mp3", "/m/Music2/b.mp3", "/m/Musical.mp3", "/m/Müsik/d.mp3"},
       {"/m/Music", "/m/Music//", "/m/Müsik"}},
      // The file-system root holds every song.
      {"/", {}, all_roots},
  };
  for (const Case& c : cases) {
    Library lib;
    // Roots and songs are written as rows without a scan, so none of these paths has to exist on
    // disk.
    for (const auto& root : all_roots) lib.add_root(root);
    for (const char* track :
         {"/m/Music/a.mp3", "/m/Music/sub/c.mp3", "/m/Music2/b.mp3", "/m/Musical.mp3", "/m/Müsik/d.mp3"})
      lib.add_track(track);
    // Removing a path that has no root row, such as "/m/music" or "/", still succeeds.
    ASSERT_TRUE(own_remove_root(lib.own(), c.path)) << c.path;
    std::vector<std::string> left;
    // The map yields paths in byte order, so tracks_left must be written in that order; ü comes
    // after the ASCII letters.
    for (const auto& [path, t] : lib.tracks()) left.push_back(path);
    EXPECT_EQ(left, c.tracks_left) << c.path;
    EXPECT_EQ(own_roots(lib.own()), c.roots_left) << c.path;
  }
}

TEST(OwnCommands, ReadsAndRemovalReportAnUnopenableDatabase) {
  Library lib;
  fs::remove_all(lib.own().db());
  fs::create_directory(lib.own().db());
  // The list hides the failure behind an empty answer, while removal passes the database error on.
  EXPECT_TRUE(own_roots(lib.own()).empty());
  const auto removed = own_remove_root(lib.own(), "/m");
  ASSERT_FALSE(removed);
  EXPECT_EQ(removed.error(), "unable to open database file");
}

}  // namespace
