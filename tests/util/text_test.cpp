#include "util/text.hpp"

#include <gtest/gtest.h>

namespace velmo {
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

TEST(AsciiLower, LowersTheCapitalsOnly) {
  const std::pair<std::string, std::string> cases[] = {
      {"MP3", "mp3"},
      {"Opus", "opus"},
      {"@AZ[", "@az["},                     // the capitals' neighbours stay
      {"\xC3\x89T\xC3\x89", "\xC3\x89t\xC3\x89"},  // ÉTÉ: only the T is ASCII
      {"\xC9", "\xC9"},                     // a Latin-1 byte stays, whatever the locale
      {"", ""},
  };
  for (const auto& [text, lower] : cases) EXPECT_EQ(ascii_lower(text), lower) << text;
}

TEST(SortIgnoringCase, LowerCasesFullyThenComparesBytesAndKeepsTies) {
  const std::pair<std::vector<std::string>, std::vector<std::string>> cases[] = {
      {{"Zed", "alpha", "_mix"}, {"_mix", "alpha", "Zed"}},  // the underscore sorts before letters
      {{"ABC", "ab"}, {"ab", "ABC"}},                        // a prefix sorts first
      {{"éb", "Éa", "z"}, {"z", "Éa", "éb"}},                // bytes, not a collation: é after z
      {{"İ", "i"}, {"i", "İ"}},                              // İ lower-cases to i plus a combining dot
      // Equal lower-case forms (final sigma, capital sharp s) keep their order.
      {{"ΟΔΟΣ", "οδος"}, {"ΟΔΟΣ", "οδος"}},
      {{"οδος", "ΟΔΟΣ"}, {"οδος", "ΟΔΟΣ"}},
      {{"ß", "ẞ"}, {"ß", "ẞ"}},
      {{"ẞ", "ß"}, {"ẞ", "ß"}},
      {{"b\xFF", "B\xFE"}, {"b\xFF", "B\xFE"}},  // invalid bytes compare as U+FFFD: a tie
      {{}, {}},
  };
  for (auto [texts, sorted] : cases) {
    const std::string first = texts.empty() ? "" : texts.front();
    sort_ignoring_case(texts);
    EXPECT_EQ(texts, sorted) << first;
  }
}

}  // namespace
}  // namespace velmo
