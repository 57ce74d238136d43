/*
 * Drives picard_locate with a preset dialog answer and an environment that holds only
 * XDG_DATA_HOME, so everything it remembers lands under base() in a temporary folder. Each test
 * lays out owner folders, sets the pick, makes the call, and then reads picard_path.txt back. An
 * answer is the picked path, an empty string after a cancel, or an error, and the files are
 * checked along with it because a refused pick must leave them as they were.
 */
#include "tagedit/picard_locate.hpp"

#include <gtest/gtest.h>

#include "support/temp_folder.hpp"

namespace velmo::tagedit {
namespace {

namespace fs = std::filesystem;
using test_support::read_file;
using test_support::TempFolder;
using test_support::write_file;

// Answers the pick the test chose and records how it was asked.
class PickingDialogs : public desktop::Dialogs {
 public:
  std::optional<fs::path> pick;
  std::string title;
  // Starts at a count no test expects, so the check for 0 filters also shows that choose_file was
  // really called.
  size_t filters = 99;

  std::vector<fs::path> choose_files(std::string_view, const std::vector<desktop::FileFilter>&) override { return {}; }
  std::optional<fs::path> choose_folder(std::string_view) override { return std::nullopt; }
  std::optional<fs::path> choose_file(std::string_view t, const std::vector<desktop::FileFilter>& f) override {
    title = t;
    filters = f.size();
    return pick;
  }
};

class PicardLocate : public ::testing::Test {
 protected:
  fs::path base() const { return tmp_.path() / "share"; }
  PicardEnv env() const { return {{"XDG_DATA_HOME", base().string()}}; }
  fs::path remembered(const char* owner) const { return base() / owner / "picard_path.txt"; }
  Result<std::string> locate(const fs::path& pick) {
    dialogs_.pick = pick;
    return picard_locate(dialogs_, env());
  }

  TempFolder tmp_;
  PickingDialogs dialogs_;
};

TEST_F(PicardLocate, CancellingAnswersEmptyAndWritesNothing) {
  write_file(remembered("com.velmo.player"), "old");
  dialogs_.pick = std::nullopt;
  // Called directly because locate() takes a path and so cannot express a cancelled dialog.
  EXPECT_EQ(picard_locate(dialogs_, env()), "");
  EXPECT_EQ(dialogs_.title, "Where is MusicBrainz Picard? Pick picard");
  EXPECT_EQ(dialogs_.filters, 0u);
  EXPECT_EQ(read_file(remembered("com.velmo.player")), "old");
}

TEST_F(PicardLocate, ThePickGoesIntoEveryFileWhoseFolderExistsAndNoFolderIsMade) {
  const fs::path prog = tmp_.write("opt/picard", "#!/bin/sh\n");
  // The old content ends in a line break, and the exact comparison below shows that the file is
  // replaced whole, with nothing kept or appended.
  write_file(remembered("com.velmo.orba"), "/old/path\r\n");
  fs::create_directories(base() / "com.velmo.player");
  EXPECT_EQ(locate(prog), prog.string());
  EXPECT_EQ(read_file(remembered("com.velmo.orba")), prog.string());
  EXPECT_EQ(read_file(remembered("com.velmo.player")), prog.string());
  EXPECT_FALSE(fs::exists(base() / "com.dravik.dj"));
}

// Root writes read-only files, so a folder in the file's place stands for
// one that cannot be written.
TEST_F(PicardLocate, AFileThatCannotBeWrittenIsPassedOverWhileAnotherIsWritten) {
  const fs::path prog = tmp_.write("opt/picard", "x");
  fs::create_directories(remembered("com.dravik.dj"));
  fs::create_directories(base() / "com.velmo.player");
  EXPECT_EQ(locate(prog), prog.string());
  EXPECT_TRUE(fs::is_directory(remembered("com.dravik.dj")));
  EXPECT_EQ(read_file(remembered("com.velmo.player")), prog.string());

  // This leaves com.dravik.dj as the only owner folder, and its file is a directory, so no write
  // can succeed and the answer turns from the path into an error.
  fs::remove_all(base() / "com.velmo.player");
  EXPECT_EQ(locate(prog), fail("could not save the Picard location"));
  dialogs_.pick = prog;
  EXPECT_EQ(picard_locate(dialogs_, {}), fail("could not save the Picard location"));  // no base
}

TEST_F(PicardLocate, APickThatIsNoLongerThereOrAFolderIsRefused) {
  fs::create_directories(base() / "com.velmo.player");
  write_file(remembered("com.velmo.player"), "kept");
  EXPECT_EQ(locate(tmp_.path() / "deleted"), fail("that file does not exist"));
  // This folder exists but is not named as an .app bundle, so it gets the same words as a missing
  // file.
  EXPECT_EQ(locate(tmp_.path()), fail("that file does not exist"));
  EXPECT_EQ(read_file(remembered("com.velmo.player")), "kept");
}

// A picked bundle remembers the program inside it whose name occurs in the
// bundle's name, and answers the bundle as picked.
TEST_F(PicardLocate, ABundleFolderRemembersTheProgramInside) {
  // With "tool" and "Picard" the matching name wins, and with "Picard" and "Pic", which both occur
  // in the bundle's name, "Pic" is expected. A lone "tool" is taken although it does not match.
  // The last row shows that the ".app" ending is case-sensitive.
  const struct {
    const char* bundle;
    std::vector<const char*> files;
    const char* remembered;  // nullptr: refused
  } cases[] = {
      {"MusicBrainz Picard.app", {"tool", "Picard"}, "Picard"},
      {"MusicBrainz Picard.app", {"Picard", "Pic"}, "Pic"},
      {"MusicBrainz Picard.app", {"tool"}, "tool"},
      {"MusicBrainz Picard.app", {}, nullptr},
      {"MusicBrainz Picard.APP", {"Picard"}, nullptr},
  };
  fs::create_directories(base() / "com.velmo.player");
  for (const auto& c : cases) {
    const fs::path bundle = tmp_.path() / "Applications" / c.bundle;
    // The first four rows share one bundle name, so programs left from the row before would change
    // the result.
    fs::remove_all(bundle.parent_path());
    // The subfolder is there in every row, so the row without files also shows that a folder is
    // not taken for the program.
    fs::create_directories(bundle / "Contents/MacOS/folder");
    for (const char* name : c.files) write_file(bundle / "Contents/MacOS" / name, "x");
    // Reset for each row, so that a path written by an earlier row cannot pass for this one's
    // result.
    write_file(remembered("com.velmo.player"), "before");
    const auto answer = locate(bundle);
    if (c.remembered) {
      EXPECT_EQ(answer, bundle.string()) << c.remembered;
      EXPECT_EQ(read_file(remembered("com.velmo.player")), (bundle / "Contents/MacOS" / c.remembered).string());
    } else {
      EXPECT_EQ(answer, fail("that file does not exist")) << c.bundle;
      EXPECT_EQ(read_file(remembered("com.velmo.player")), "before");
    }
  }
}

}  // namespace
}  // namespace velmo::tagedit
