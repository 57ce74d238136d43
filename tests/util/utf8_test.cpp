#include "util/utf8.hpp"

#include <gtest/gtest.h>

namespace velmo {
namespace {

// é is 2 bytes, € 3 and 🎵 4.
TEST(FirstChars, CutsAfterWholeCharactersOnly) {
  const struct {
    std::string text;
    size_t max_chars;
    std::string kept;
  } cases[] = {
      {"abc", 2, "ab"},
      {"abc", 3, "abc"},
      {"abc", 10, "abc"},
      {"abc", 0, ""},
      {"", 5, ""},
      {"\xC3\xA9\xC3\xA9\xC3\xA9", 2, "\xC3\xA9\xC3\xA9"},
      {"a\xE2\x82\xAC" "b", 2, "a\xE2\x82\xAC"},               // the cut after € takes all three bytes
      {"x\xF0\x9F\x8E\xB5\xF0\x9F\x8E\xB6", 2, "x\xF0\x9F\x8E\xB5"},  // never inside the second note
      {"\xA9\xA9" "ab", 1, "\xA9\xA9" "a"},  // stray continuation bytes stay with what they follow
  };
  for (const auto& c : cases) EXPECT_EQ(first_chars(c.text, c.max_chars), c.kept) << c.text << " " << c.max_chars;
}

TEST(CountChars, CountsCodePointsNotBytes) {
  const std::pair<std::string, size_t> cases[] = {
      {"", 0},
      {"Music/", 6},
      {"/M\xC3\xBCsik/", 7},
      {"\xE2\x82\xAC\xF0\x9F\x8E\xB5", 2},
      {"a\xFF" "b", 3},  // a lone lead byte is one character
  };
  for (const auto& [text, chars] : cases) EXPECT_EQ(count_chars(text), chars) << text;
}

TEST(LastBytes, KeepsTheEndWithoutAHalfCharacterInFront) {
  const struct {
    std::string text;
    size_t max_bytes;
    std::string kept;
  } cases[] = {
      {"abcdef", 3, "def"},
      {"abc", 3, "abc"},
      {"abc", 10, "abc"},
      {"abc", 0, ""},
      {"a\xC3\xA9" "b", 2, "b"},                 // would begin inside é
      {"a\xC3\xA9" "b", 3, "\xC3\xA9" "b"},
      {"\xF0\x9F\x8E\xB5" "ab", 5, "ab"},        // three bytes of the note are not enough
      {"\xF0\x9F\x8E\xB5" "ab", 6, "\xF0\x9F\x8E\xB5" "ab"},
  };
  for (const auto& c : cases) EXPECT_EQ(last_bytes(c.text, c.max_bytes), c.kept) << c.text << " " << c.max_bytes;
}

TEST(IsValidUtf8, JudgesEverySequenceWhereverItFallsInTheText) {
  // Each piece is checked at every offset from 0 to 16, so that it falls on,
  // across and after the eight-byte steps taken over plain ASCII.
  const std::pair<std::string, bool> pieces[] = {
      {"", true},
      {"\xC3\xA9", true},
      {"\xE2\x82\xAC", true},
      {"\xF0\x9F\x8E\xB5", true},
      {"\xFF", false},
      {"\xC3", false},                    // cut short
      {"\xC0\xAF", false},                // overlong
      {"\xED\xA0\x80", false},            // a surrogate
      {"\xF4\x90\x80\x80", false},        // past U+10FFFF
      {"\xA9", false},                    // a continuation byte alone
  };
  for (const auto& [piece, valid] : pieces)
    for (size_t before = 0; before <= 16; ++before) {
      const std::string text = std::string(before, 'a') + piece + "bcdefghij";
      EXPECT_EQ(is_valid_utf8(text), valid) << before << " " << piece;
    }
}

}  // namespace
}  // namespace velmo
