/*
 * Checks how dropped paths are split into songs, skins, presets and others, and how that split is
 * written as JSON for the page.
 */
#include "shell/dropped_files.hpp"

#include <gtest/gtest.h>

#include "support/temp_folder.hpp"

namespace velmo::shell {
namespace {

using Paths = std::vector<std::string>;
using test_support::TempFolder;
using test_support::write_file;

TEST(DroppedFiles, SongsSkinsPresetsAndTheRestAreSortedApart) {
  TempFolder tmp;
  const auto p = [&](const char* name) { return (tmp.path() / name).string(); };
  for (const char* name : {"a.wav", "Folder/b.mp3", "Folder/notes.txt", "Blue.WSZ", "Green.zip", "Rock.EQF",
                           "notes.txt", "Skin.wsz/c.ogg"})
    write_file(p(name), "x");
  // Suffixes match in either case, and the missing "gone.mp3" stays among the songs. "Skin.wsz" is
  // a folder here, made by writing "Skin.wsz/c.ogg". Others carry a bare file name, and a text
  // file inside a walked folder is not listed.
  const DroppedFiles sorted = sort_dropped_files(
      Paths{p("Blue.WSZ"), p("a.wav"), p("notes.txt"), p("Folder"), p("Rock.EQF"), p("gone.mp3"), p("Green.zip"),
            p("Skin.wsz")});
  // A folder is walked for songs whatever its name.
  EXPECT_EQ(sorted.songs.paths, (Paths{p("a.wav"), p("Folder/b.mp3"), p("gone.mp3"), p("Skin.wsz/c.ogg")}));
  EXPECT_EQ(sorted.skins, (Paths{p("Blue.WSZ"), p("Green.zip")}));
  EXPECT_EQ(sorted.presets, Paths{p("Rock.EQF")});
  EXPECT_EQ(sorted.others, Paths{"notes.txt"});
}

// The byte 0xff is not valid UTF-8 and comes out as U+FFFD, the bytes EF BF BD.
TEST(DroppedFiles, TheAnswerNamesOthersAsText) {
  const DroppedFiles dropped{.songs = {.paths = {"/m/a.wav"}}, .skins = {"/s/b.wsz"}, .presets = {}, .others = {"bad\xff.txt"}};
  EXPECT_EQ(to_json_text(dropped_files_answer(dropped)),
            R"({"files":["/m/a.wav"],"skins":["/s/b.wsz"],"presets":[],"others":["bad)"
            "\xef\xbf\xbd"
            R"(.txt"]})");
}

}  // namespace
}  // namespace velmo::shell
