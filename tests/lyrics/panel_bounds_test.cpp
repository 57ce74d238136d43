/*
 * Checks which lyrics texts count as too long for the panel, with one table that pairs each text
 * with the answer expected from lyrics_would_be_cut. The cases sit on both sides of two bounds,
 * 5000 lines and 500 UTF-16 units in a line.
 */
#include "lyrics/panel_bounds.hpp"

#include <gtest/gtest.h>

#include <string>

namespace velmo::lyrics {
namespace {

std::string repeated(std::string_view piece, size_t times) {
  std::string out;
  out.reserve(piece.size() * times);
  for (size_t i = 0; i < times; ++i) out += piece;
  return out;
}

TEST(LyricsWouldBeCut, AsThePanelReadsTheText) {
  const std::string line = "la\n";
  struct Case {
    const char* name;
    std::string text;
    bool cut;
  };
  // The character that ends the two unit cases takes four bytes in UTF-8 but two UTF-16 units, so
  // 498 + 2 = 500 fits and 499 + 2 = 501 does not.
  const Case cases[] = {
      {"one line timed 100,000 times", repeated("[00:01.00]", 100000) + " la", true},
      {"one line timed 5000 times", repeated("[00:01.00]", 5000) + " la", false},
      {"5000 lines and closing blank lines", repeated(line, 5000) + "\n\n \r\n", false},
      {"5001 lines", repeated(line, 5001), true},
      {"info tags give no line", "[ar:A]\r\n[offset:+5]\n" + repeated(line, 5000), false},
      {"blank lines between count", repeated(line, 2500) + repeated("\n", 2500) + "x", true},
      {"a 500-unit line", std::string(498, 'a') + "\xF0\x9F\x8E\xB5", false},
      {"a 501-unit line", std::string(499, 'a') + "\xF0\x9F\x8E\xB5", true},
      {"blanks around a line are not its text", "[00:01.00]  " + std::string(500, 'b') + " \r", false},
      {"a tag's text after a bad tag stays text", "[00:01.00][1:2:3:4]" + std::string(490, 'c'), false},
      {"nothing", "", false},
  };
  for (const auto& c : cases) EXPECT_EQ(lyrics_would_be_cut(c.text), c.cut) << c.name;
}

}  // namespace
}  // namespace velmo::lyrics
