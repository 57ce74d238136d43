#include "ownlib/text.hpp"

#include <gtest/gtest.h>

using velmo::ownlib::equals_ascii_nocase;

namespace {

TEST(EqualsAsciiNocase, FoldsAsciiCapitalsOnEitherSideAndNothingElse) {
  struct Case {
    const char* a;
    const char* b;
    bool equal;
  } cases[] = {
      {"MP3", "mp3", true},
      {"__macosx", "__MACOSX", true},
      {"----:com.apple.iTunes:BPM", "----:COM.APPLE.ITUNES:bpm", true},
      {"", "", true},
      {"mp3", "mp4", false},
      {"mp3", "mp", false},
      {"\xC3\x89", "\xC3\xA9", false},  // É and é in UTF-8
      {"\xC9", "\xE9", false},          // the same in Latin-1: no locale decides
      {"@", "`", false},                // the neighbours of the capitals
      {"[", "{", false},
  };
  for (const auto& c : cases) EXPECT_EQ(equals_ascii_nocase(c.a, c.b), c.equal) << c.a << " / " << c.b;
}

}  // namespace
