/*
 * Checks how a song listing is kept within a size: long row texts are shortened first, then rows
 * that still do not fit are dropped from the end and counted in the dump's error text.
 */
#include "records/list_bounds.hpp"

#include <gtest/gtest.h>

namespace velmo::records {
namespace {

TEST(CutRowTexts, EveryTextButThePathOnACharacterBoundary) {
  const std::string long_path = "/m/" + std::string(1000, 'p');
  // 299 bytes, then a three-byte character that would end past the cut.
  const std::string held = std::string(299, 'a') + "\xE2\x82\xAC";
  // The limit is 300 bytes: the title's last character would end at byte 302, so it goes whole and
  // 299 bytes remain.
  Row row{.path = long_path, .title = held, .artist = std::string(300, 'b'), .album = std::string(301, 'c'),
          .genre = "g", .key = std::string(5000, 'k'), .folder = std::string(400, 'f')};
  cut_row_texts(row);
  EXPECT_EQ(row.path, long_path);
  EXPECT_EQ(row.title, std::string(299, 'a'));
  EXPECT_EQ(row.artist, std::string(300, 'b'));
  EXPECT_EQ(row.album, std::string(300, 'c'));
  EXPECT_EQ(row.genre, "g");
  EXPECT_EQ(row.key, std::string(300, 'k'));
  EXPECT_EQ(row.folder, std::string(300, 'f'));
}

TEST(BoundListing, RowsPastTheBoundAreLeftOutAndTheErrorSaysSo) {
  Dump dump;
  dump.error = "songs were read";
  for (int i = 0; i < 10; ++i) dump.tracks.push_back(Row{.path = "/m/" + std::to_string(i), .title = std::string(1000, 't')});
  // Cutting has to come before counting, since uncut titles of 1000 bytes would let at most three
  // rows into 3000.
  bound_listing(dump, 3000);
  ASSERT_EQ(dump.tracks.size(), 7u);  // about 400 bytes each once cut
  EXPECT_EQ(dump.tracks[6].title, std::string(300, 't'));
  EXPECT_EQ(dump.error, "songs were read; the library is too large to list whole: 3 songs left out");

  Dump small;
  small.tracks.push_back(Row{.path = "/m/a"});
  bound_listing(small);
  EXPECT_EQ(small.tracks.size(), 1u);
  EXPECT_EQ(small.error, "");
}

}  // namespace
}  // namespace velmo::records
