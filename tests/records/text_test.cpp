// A song's texts: inside the record, in heap room of their own, or kept in
// a listing's arena. Whatever a text is copied or moved into owns its bytes,
// so rows taken out of a listing outlive it (the sanitized build checks).
#include "records/text.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "records/text_arena.hpp"

namespace velmo::records {
namespace {

const std::string kShort = "8A";
const std::string kLong = "D:\\Music\\Album 12\\A song with a long name.mp3";

bool inside(const Text& text, const void* from, size_t bytes) {
  const auto* at = static_cast<const char*>(from);
  return text.data() >= at && text.data() < at + bytes;
}

TEST(Text, HoldsItsBytesEndedByANulWhereverTheyLie) {
  TextArena arena(0);
  for (const std::string& bytes : {std::string(), kShort, std::string(15, 'x'), std::string(16, 'y'), kLong}) {
    SCOPED_TRACE(bytes);
    Text kept;
    arena.keep(bytes, kept);
    for (const Text& text : {Text(bytes), Text(bytes.c_str()), Text(std::string_view(bytes)), kept}) {
      EXPECT_EQ(text, bytes);
      EXPECT_EQ(text.size(), bytes.size());
      EXPECT_EQ(text.empty(), bytes.empty());
      EXPECT_EQ(text.c_str()[text.size()], '\0');
      EXPECT_EQ(std::string(text.c_str()), bytes);
    }
  }
}

TEST(Text, CopiesAndMovesOwnTheirBytesOnceTheArenaIsGone) {
  std::vector<Text> copies, moved;
  Text assigned, move_assigned;
  {
    auto arena = std::make_unique<TextArena>(0);
    std::vector<Text> kept(4);
    for (auto& text : kept) arena->keep(kLong, text);
    copies.push_back(kept[0]);
    moved.push_back(std::move(kept[1]));
    assigned = kept[2];
    move_assigned = std::move(kept[3]);
    EXPECT_EQ(kept[3], kLong) << "a moved arena text stays readable";
    EXPECT_NE(copies[0].data(), kept[0].data());
    EXPECT_NE(moved[0].data(), kept[1].data());
    EXPECT_NE(assigned.data(), kept[2].data());
    EXPECT_NE(move_assigned.data(), kept[3].data());
  }
  for (const Text* text : {&copies[0], &moved[0], &assigned, &move_assigned}) EXPECT_EQ(*text, kLong);
}

TEST(Text, AMoveTakesHeapRoomAndLeavesTheSourceEmpty) {
  Text from(kLong);
  const char* room = from.data();
  Text to(std::move(from));
  EXPECT_EQ(to.data(), room);
  EXPECT_EQ(to, kLong);
  EXPECT_TRUE(from.empty());
  from = kShort;
  EXPECT_EQ(from, kShort);
}

// Assigning part of a text to itself reads the bytes before they are
// overwritten, whether the result fits the old room or moves inside.
TEST(Text, TakesAPartOfItself) {
  for (const size_t keep : {size_t{3}, size_t{20}}) {
    Text text(kLong);
    text = text.view().substr(text.size() - keep);
    EXPECT_EQ(text, kLong.substr(kLong.size() - keep));
    Text shorter(std::string(10, 'a') + "bcd");
    shorter = shorter.view().substr(10);
    EXPECT_EQ(shorter, "bcd");
  }
  Text self(kLong);
  const Text& same = self;
  self = same;
  EXPECT_EQ(self, kLong);
}

TEST(TextArena, KeepsLongTextsTogetherAndShortOnesInside) {
  TextArena arena(0);
  Text first, second, small;
  arena.keep(kLong, first);
  arena.keep(kLong, second);
  arena.keep(kShort, small);
  EXPECT_EQ(second.data(), first.data() + kLong.size() + 1);
  EXPECT_TRUE(inside(small, &small, sizeof small));
  EXPECT_EQ(arena.bytes(), 2 * (kLong.size() + 1));
}

// Far more than the first block holds: each text stays where it was put.
TEST(TextArena, GrowsWithoutMovingWhatItKept) {
  TextArena arena(0);
  std::vector<Text> texts(20000);
  for (size_t i = 0; i < texts.size(); ++i) arena.keep(kLong + std::to_string(i), texts[i]);
  for (size_t i = 0; i < texts.size(); ++i) ASSERT_EQ(texts[i], kLong + std::to_string(i));
  Text huge;
  arena.keep(std::string(3 << 20, 'z'), huge);
  EXPECT_EQ(huge.size(), size_t{3} << 20);
  EXPECT_EQ(texts[0], kLong + "0");
}

}  // namespace
}  // namespace velmo::records
