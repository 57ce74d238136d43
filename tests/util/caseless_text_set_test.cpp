// The set of known paths answers as a set of lower_case forms would,
// whether the texts are ASCII, other Unicode or not UTF-8 at all.
#include "util/caseless_text_set.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "util/text.hpp"

namespace velmo {
namespace {

TEST(CaselessTextSet, AnswersAsTheLowerCasedFormsWould) {
  const std::vector<std::string> stored = {
      "/Music/A/Song.mp3", "/music/ä/ÉTÉ.flac", "", "/x/\xff.mp3", "ΟΔΟΣ", "/k/KELVIN", "/Music/B/song.MP3"};
  const std::vector<std::string> asked = {
      "/music/a/song.MP3", "/MUSIC/a/SONG.mp3", "/music/Ä/été.FLAC", "/music/ä/ete.flac", "",
      "/x/\xfe.mp3",        // another invalid byte: both read as U+FFFD
      "οδος",  "οδοσ",      // the final sigma of the stored capitals
      "/K/\u212Aelvin",     // the Kelvin sign lower-cases to an ASCII k
      "/music/b/song.mp3", "/music/c/song.mp3", "/Music/A/Song.mp", "/Music/A/Song.mp3 "};
  std::set<std::string> lowered;
  CaselessTextSet set;
  for (const auto& text : stored) {
    lowered.insert(lower_case(text));
    set.insert(text);
  }
  EXPECT_EQ(set.size(), lowered.size());
  for (const auto& text : asked) EXPECT_EQ(set.contains(text), lowered.contains(lower_case(text))) << text;
  for (const auto& text : stored) EXPECT_TRUE(set.contains(text)) << text;
}

TEST(CaselessTextSet, KeepsEveryTextAsItGrows) {
  CaselessTextSet set;
  EXPECT_FALSE(set.contains(""));
  std::vector<std::string> texts;
  for (int i = 0; i < 5000; ++i) texts.push_back((i % 3 ? "/Song " : "/Sóng ") + std::to_string(i));
  set.reserve(100);
  for (const auto& text : texts) set.insert(text);
  for (const auto& text : texts) set.insert(text);
  EXPECT_EQ(set.size(), texts.size());
  for (int i = 0; i < 5000; ++i) {
    EXPECT_TRUE(set.contains((i % 3 ? "/SONG " : "/SÓNG ") + std::to_string(i))) << i;
    EXPECT_FALSE(set.contains("/Song x" + std::to_string(i))) << i;
  }
}

}  // namespace
}  // namespace velmo
