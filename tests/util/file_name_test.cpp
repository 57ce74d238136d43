#include "util/file_name.hpp"

#include <gtest/gtest.h>

namespace velmo {
namespace {

TEST(FileName, ExtensionAndStemOfTheLastComponent) {
  const struct {
    const char* path;
    const char* extension;
    const char* stem;
  } cases[] = {
      {"song.mp3", "mp3", "song"},
      {"/m/Song.MP3", "MP3", "Song"},             // as written: callers choose their case rule
      {"/m/a.b.json", "json", "a.b"},             // the last dot counts
      {"/m/song", "", "song"},                    // no dot
      {"/m/.json", "", ".json"},                  // a leading dot begins the name
      {"/m/.hidden.mp3", "mp3", ".hidden"},
      {"/m/song.", "", "song"},                   // an empty extension is still cut off
      {"/m.d/song", "", "song"},                  // a dot in a folder name is not the file's
      {"/m/song.mp3/", "", ""},                   // after a trailing "/" the name is empty
      {"..", "", "."},
      {".", "", "."},
      {"", "", ""},
      {"/m/caf\xC3\xA9.\xC3\x89T\xC3\x89", "\xC3\x89T\xC3\x89", "caf\xC3\xA9"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(extension_of(c.path), c.extension) << c.path;
    EXPECT_EQ(stem_of(c.path), c.stem) << c.path;
  }
}

}  // namespace
}  // namespace velmo
