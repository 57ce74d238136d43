#include "util/file_name.hpp"

#include <gtest/gtest.h>

namespace velmo {
namespace {

TEST(FileName, ExtensionAndStemOfTheLastComponent) {
  const struct {
    const char* path;
    const char* extension;
    bool has_extension;
    const char* stem;
    const char* without_extension;
  } cases[] = {
      {"song.mp3", "mp3", true, "song", "song"},
      {"/m/Song.MP3", "MP3", true, "Song", "/m/Song"},   // as written: callers choose their case rule
      {"/m/a.b.json", "json", true, "a.b", "/m/a.b"},    // the last dot counts
      {"/m/song", "", false, "song", "/m/song"},         // no dot
      {"/m/.json", "", false, ".json", "/m/.json"},      // a leading dot begins the name
      {"/m/.hidden.mp3", "mp3", true, ".hidden", "/m/.hidden"},
      {"/m/song.", "", true, "song", "/m/song"},         // an empty extension is still cut off
      {"/m.d/song", "", false, "song", "/m.d/song"},     // a dot in a folder name is not the file's
      {"/m.d/.x", "", false, ".x", "/m.d/.x"},
      {"/m/song.mp3/", "", false, "", "/m/song.mp3/"},  // after a trailing "/" the name is empty
      {"C:\\m\\a.mp3", "mp3", true, "C:\\m\\a", "C:\\m\\a"},  // "\" is a character of a name here
      {"C:\\m.d\\song", "d\\song", true, "C:\\m", "C:\\m"},
      {"/m/..", "", false, "..", "/m/.."},               // the parent folder
      {"..", "", false, "..", ".."},
      {".", "", false, ".", "."},
      {"", "", false, "", ""},
      {"/m/caf\xC3\xA9.\xC3\x89T\xC3\x89", "\xC3\x89T\xC3\x89", true, "caf\xC3\xA9", "/m/caf\xC3\xA9"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(extension_of(c.path), c.extension) << c.path;
    EXPECT_EQ(has_extension(c.path), c.has_extension) << c.path;
    EXPECT_EQ(stem_of(c.path), c.stem) << c.path;
    EXPECT_EQ(without_extension(c.path), c.without_extension) << c.path;
  }
}

// A music server's paths may be Windows paths: the name follows the last
// separator of either kind.
TEST(FileName, PathsSplitAtBothSeparators) {
  const struct {
    const char* path;
    const char* extension;
    bool has_extension;
    const char* stem;
  } cases[] = {
      {"D:\\Music\\Song.MP3", "MP3", true, "Song"},
      {"D:\\Mu.sic\\song", "", false, "song"},
      {"D:\\Music\\.hidden", "", false, ".hidden"},
      {"D:\\Music/mixed\\a.b.flac", "flac", true, "a.b"},
      {"/music/x.dir/..", "", false, ".."},
      {"/music/song.", "", true, "song"},
      {"D:\\", "", false, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(extension_of(c.path, Separators::SlashOrBackslash), c.extension) << c.path;
    EXPECT_EQ(has_extension(c.path, Separators::SlashOrBackslash), c.has_extension) << c.path;
    EXPECT_EQ(stem_of(c.path, Separators::SlashOrBackslash), c.stem) << c.path;
  }
}

}  // namespace
}  // namespace velmo
