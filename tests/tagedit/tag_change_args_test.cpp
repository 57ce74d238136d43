/*
 * Checks how take_tag_change turns a JSON value, either an object or an array of eight values,
 * into a tag change or an error text. One test runs a table of values and compares each refusal
 * word for word; the other reads accepted changes field by field.
 */
#include "tagedit/tag_change_args.hpp"

#include <gtest/gtest.h>

namespace velmo::tagedit {
namespace {

struct Case {
  const char* what;
  const char* args;       // the whole arguments text; its "change" is taken
  const char* rejection;  // nullptr when the change is taken
};

// The eight keys, null or absent for "leave alone", "art" required.
TEST(TagChangeArgs, TakenOrRefusedInTheReadersWords) {
  // The unknown key "x" is ignored. For arrays, [null,true] is too short, yet it reports the
  // boolean, since the second value fails before the end is reached. Seven nulls report the
  // length, while eight nulls fail on the last value, which is art and may not be null.
  const Case cases[] = {
      {"TagChange", R"({"change":{"title":null,"year":"1999","art":"keep","x":1}})", nullptr},
      {"TagChange without art", R"({"change":{"title":"T"}})", "missing field `art`"},
      {"TagChange with null art", R"({"change":{"art":null}})", "invalid type: null, expected a string"},
      {"TagChange with a numeric year", R"({"change":{"year":1999,"art":"keep"}})",
       "invalid type: integer `1999`, expected a string"},
      {"TagChange keys are case-sensitive", R"({"change":{"Art":"keep"}})", "missing field `art`"},
      {"TagChange as eight values", R"({"change":["T",null,null,null,null,"1999",null,"keep"]})", nullptr},
      {"TagChange as an empty array", R"({"change":[]})",
       "invalid length 0, expected struct TagChange with 8 elements"},
      {"TagChange as seven values", R"({"change":[null,null,null,null,null,null,null]})",
       "invalid length 7, expected struct TagChange with 8 elements"},
      {"TagChange as nine values", R"({"change":[null,null,null,null,null,null,null,"keep",1]})",
       "invalid length 9, expected fewer elements in array"},
      {"TagChange values are checked before the length", R"({"change":[null,true]})",
       "invalid type: boolean `true`, expected a string"},
      {"TagChange array with null art", R"({"change":[null,null,null,null,null,null,null,null]})",
       "invalid type: null, expected a string"},
      {"TagChange as text", R"({"change":"keep"})", "invalid type: string \"keep\", expected struct TagChange"},
  };
  for (const Case& c : cases) {
    // On a mutable object this lookup inserts null for a missing key, so a row without "change"
    // would silently test null instead.
    const auto change = take_tag_change(nlohmann::json::parse(c.args)["change"]);
    if (c.rejection) {
      // Stops the test at a change that was wrongly taken, before error() is asked of it.
      ASSERT_FALSE(change) << c.what;
      EXPECT_EQ(change.error(), c.rejection) << c.what;
    } else {
      EXPECT_TRUE(change) << c.what << ": " << (change ? "" : change.error());
    }
  }
}

TEST(TagChangeArgs, ReadByKeyOrPosition) {
  const auto by_key =
      take_tag_change(nlohmann::json::parse(R"({"title":"T","album_artist":"","track":null,"art":"remove"})"));
  ASSERT_TRUE(by_key);
  EXPECT_EQ(by_key->title, "T");
  // An empty text must stay distinct from nullopt, which both a null (track) and an absent key
  // (artist) give.
  EXPECT_EQ(by_key->album_artist, "");
  EXPECT_EQ(by_key->track, std::nullopt);
  EXPECT_EQ(by_key->artist, std::nullopt);
  EXPECT_EQ(by_key->art, "remove");
  // Eight different values make any swapped pair of positions show up; "4", for example, must land
  // in album_artist.
  const auto by_position = take_tag_change(nlohmann::json::parse(R"(["1","2","3","4","5","6","7","8"])"));
  ASSERT_TRUE(by_position);
  const auto& c = *by_position;
  EXPECT_EQ(std::vector<std::optional<std::string>>(
                {c.title, c.artist, c.album, c.album_artist, c.genre, c.year, c.track, c.art}),
            std::vector<std::optional<std::string>>({"1", "2", "3", "4", "5", "6", "7", "8"}));
}

}  // namespace
}  // namespace velmo::tagedit
