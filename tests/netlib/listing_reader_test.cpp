// The strict readers of a server's listing, its songs and its play counts,
// and the offline keep test.
#include "netlib/listing_reader.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "djlib/dump_json.hpp"
#include "netlib/song_cache.hpp"
#include "listing_row.hpp"

namespace velmo::netlib {
namespace {

// A listing object with the six required keys, then `more`.
std::string listing(std::string_view more = "", std::string_view tracks = "[]") {
  // Doubled braces are fmt's escape for a single one. `more` lands right after the tracks, so it
  // must bring its own leading comma: `,"schema":-3` ends the text with
  // `"tracks":[],"schema":-3}`.
  return fmt::format(R"({{"found":true,"db":"d","root":"r","otf":"o","error":"","tracks":{}{}}})", tracks, more);
}

// A listing whose one song is `row`.
std::string with_row(std::string_view row) { return listing("", fmt::format("[{}]", row)); }

struct Fails {
  std::string text;
  std::string fault;  // a part of the message
};

// Each fault is matched as a part of the message, so a case pins down the reason without repeating
// the whole sentence. In the array form a listing has six to ten elements, which is why both five
// and eleven are refused with "10 elements" in the message.
TEST(ParseDump, RefusesWhatIsNoListingAndSaysWhereItStopped) {
  // 18446744073709551616 is one more than a u64 holds, so it is read as a floating-point number
  // and refused for its type, not its range. The -1 is still an integer and is refused for its
  // value.
  const Fails cases[] = {
      {"{}", "missing field `found` at line 1 column 2"},
      {listing(R"(,"db":"d")"), "duplicate field `db`"},
      {listing(R"(,"dead":-1)"), "invalid value: integer `-1`, expected u64"},
      {listing(R"(,"dead":18446744073709551616)"), "invalid type: floating point"},
      {listing(R"(,"schema":2.0)"), "invalid type: floating point `2.0`, expected i64"},
      {listing(R"(,"dead":"5")"), "invalid type: string \"5\", expected u64"},
      {R"({"found":true,"db":"d","root":"r","otf":"o","error":null,"tracks":[]})", "invalid type: null"},
      {"\xEF\xBB\xBF" + listing(), "byte-order mark at line 1 column 1"},
      {listing() + " x", "at line 1 column"},
      {"", "at line 1 column 1"},
      {"null", "expected struct Dump"},
      {R"([true,"","","",""])", "invalid length 5, expected struct Dump with 10 elements"},
      {R"([true,"","","","",[],"","",0,0,1])", "invalid length 11, expected struct Dump with 10 elements"},
      {listing("", "{}"), "expected a sequence of struct Row"},
  };
  for (const auto& c : cases) {
    const auto read = parse_dump(c.text);
    ASSERT_FALSE(read) << c.text;
    EXPECT_NE(read.error().find(c.fault), std::string::npos) << c.text << "\n" << read.error();
  }
  EXPECT_EQ(parse_dump("{\n\"found\":true}").error(), "missing field `db` at line 2 column 13");
}

// Listings are compared by writing them out again with dump_to_json, so one string comparison
// covers the songs and the listing's own fields together.
TEST(ParseDump, ReadsBothFormsWithDefaultsExtrasAndWholeRanges) {
  const auto plain = parse_dump(listing("", fmt::format("[{}]", testing::kListingRow)));
  ASSERT_TRUE(plain) << plain.error();
  const std::string expected = djlib::dump_to_json(*plain);

  // The unknown key holds nested arrays and objects, so the reader has to skip a whole value, not
  // just one token.
  const std::string extra = listing(R"(,"more":{"x":[[1,{"y":null}],"z"]})", fmt::format("[{}]", testing::kListingRow));
  const std::string reordered =
      fmt::format(R"({{"tracks":[{}],"error":"","otf":"o","root":"r","db":"d","found":true}})", testing::kListingRow);
  for (const auto& text : {extra, reordered, listing("", fmt::format("[{}]", testing::kListingRow)) + "\n"}) {
    const auto read = parse_dump(text);
    ASSERT_TRUE(read) << text << "\n" << read.error();
    EXPECT_EQ(djlib::dump_to_json(*read), expected) << text;
  }
  EXPECT_EQ(plain->server, "");
  EXPECT_EQ(plain->offline, "");
  EXPECT_EQ(plain->schema, 0);
  EXPECT_EQ(plain->dead, 0u);

  const auto ranges = parse_dump(listing(R"(,"schema":-3,"dead":18446744073709551615,"server":"S")"));
  ASSERT_TRUE(ranges) << ranges.error();
  EXPECT_EQ(ranges->schema, -3);
  EXPECT_EQ(ranges->dead, std::numeric_limits<uint64_t>::max());
  EXPECT_EQ(ranges->server, "S");

  // Six elements are the required fields in order; the last four then take their defaults, an
  // empty string or 0.
  const auto six = parse_dump(R"([false,"d","r","o","e",[]])");
  ASSERT_TRUE(six) << six.error();
  EXPECT_EQ(djlib::dump_to_json(*six),
            R"({"found":false,"db":"d","root":"r","otf":"o","error":"e","tracks":[],"server":"","offline":"","schema":0,"dead":0})");
  const auto ten = parse_dump(R"([true,"","","","",[],"S","off",7,8])");
  ASSERT_TRUE(ten) << ten.error();
  EXPECT_EQ(std::tie(ten->server, ten->offline, ten->schema, ten->dead), std::tuple("S", "off", 7, 8u));
}

TEST(ParseRows, TakesExactKeysTypesAndLengths) {
  // Key names are case-sensitive, so "P" doesn't stand in for "p". When several fields are missing
  // the first in field order is named: the second case lacks both "t" and "k" and reports `t`. A
  // duplicate is reported as soon as it is met, before missing fields are looked for. 1.0 and 1e9
  // are whole in value but written as floating-point numbers, which "ad" refuses;
  // 9223372036854775808 is one past the int64 maximum.
  const Fails cases[] = {
      {R"({"P":"x","t":"","a":"","al":"","g":"","b":0,"k":"","d":0,"ad":0,"h":false,"f":""})", "missing field `p`"},
      {R"({"p":"x","a":"","al":"","g":"","b":0,"d":0,"ad":0,"h":false,"f":""})", "missing field `t`"},
      {R"({"p":"x","p":"x","t":""})", "duplicate field `p`"},
      {R"({"p":"x","t":null,"a":"","al":"","g":"","b":0,"k":"","d":0,"ad":0,"h":false,"f":""})", "invalid type: null"},
      {R"({"p":"x","t":"","a":"","al":"","g":"","b":null,"k":"","d":0,"ad":0,"h":false,"f":""})", "invalid type: null"},
      {R"({"p":"x","t":"","a":"","al":"","g":"","b":0,"k":"","d":0,"ad":1.0,"h":false,"f":""})", "floating point"},
      {R"({"p":"x","t":"","a":"","al":"","g":"","b":0,"k":"","d":0,"ad":1e9,"h":false,"f":""})", "floating point"},
      {R"({"p":"x","t":"","a":"","al":"","g":"","b":0,"k":"","d":0,"ad":9223372036854775808,"h":false,"f":""})",
       "invalid value"},
      {R"({"p":"x","t":"","a":"","al":"","g":"","b":0,"k":"","d":0,"ad":0,"h":0,"f":""})", "expected a boolean"},
      {R"({"p":"x","t":"","a":"","al":"","g":"","b":0,"k":"","d":0,"ad":0,"h":"true","f":""})", "expected a boolean"},
      {R"(["x","","","","",0,"",0,0,false])", "invalid length 10, expected struct Row with 12 elements"},
      {R"(["x","","","","",0,"",0,0,false,"",0,0])", "invalid length 13, expected struct Row with 12 elements"},
      {"7", "expected struct Row"},
  };
  for (const auto& c : cases) {
    const auto read = parse_dump(with_row(c.text));
    ASSERT_FALSE(read) << c.text;
    EXPECT_NE(read.error().find(c.fault), std::string::npos) << c.text << "\n" << read.error();
  }
  // One bad song among good ones fails the list; nothing of it is kept.
  EXPECT_FALSE(parse_rows(fmt::format(R"([{},{},{{"p":1}}])", testing::kListingRow, testing::kListingRow)));
  // Other top-level types, then arrays with a misplaced, trailing or missing comma.
  const std::string not_lists[] = {"null", "{}", R"("x")", "[,]", fmt::format("[{},]", testing::kListingRow),
                                   fmt::format("[{} {}]", testing::kListingRow, testing::kListingRow)};
  for (const auto& text : not_lists) EXPECT_FALSE(parse_rows(text)) << text;
  ASSERT_TRUE(parse_rows("[]"));
  EXPECT_TRUE(parse_rows("[]")->empty());
}

// The first song spells its key "p" as an escape and gives "b" as an integer that must arrive as a
// double. The arrays have 11 and 12 elements: the twelfth is the year, which is 0 when left out.
TEST(ParseRows, ReadsEscapedKeysWholeNumbersAndShortArrays) {
  const auto rows = parse_rows(
      R"([{"\u0070":"S:\\a","t":"T","a":"","al":"","g":"","b":120,"k":"","d":1,"ad":-5,"h":true,"f":"","skip":{"x":[1]}},)"
      R"(["x","","","","",0,"",0,0,false,""],)"
      R"(["y","","","","",0,"",0,0,false,"",-7]])");
  ASSERT_TRUE(rows) << rows.error();
  ASSERT_EQ(rows->size(), 3u);
  EXPECT_EQ((*rows)[0].path, "S:\\a");
  EXPECT_EQ((*rows)[0].bpm, 120.0);
  EXPECT_EQ((*rows)[0].added, -5);
  EXPECT_TRUE((*rows)[0].hidden);
  EXPECT_EQ((*rows)[0].year, 0);
  EXPECT_EQ((*rows)[1].year, 0);
  EXPECT_EQ((*rows)[2].year, -7);
}

// Writing, reading and writing again must give the same text. The values are chosen to strain
// that: quotes, backslashes, a control character, the smallest int64, and doubles that need an
// exponent or many digits.
TEST(ParseDump, ReadsBackWhatTheListingWriterWrites) {
  records::Dump dump{.found = true, .db = "d\"b", .error = "tab\there", .server = "S", .offline = "é", .schema = -2,
                     .dead = 9};
  dump.tracks.push_back({.path = "C:\\Mús\\a\"b.mp3", .title = "\x01", .bpm = 127.95, .key = "1A", .duration = 1e-7,
                         .added = std::numeric_limits<int64_t>::min(), .hidden = true, .folder = "/", .year = 2024});
  dump.tracks.push_back({.path = "z", .bpm = 1e16, .duration = 0.1 + 0.2});
  const std::string text = djlib::dump_to_json(dump);
  const auto read = parse_dump(text);
  ASSERT_TRUE(read) << read.error();
  EXPECT_EQ(djlib::dump_to_json(*read), text);
  // 0.1 + 0.2 isn't the double nearest to 0.3, so exact equality fails if the writer or the reader
  // drops a digit.
  EXPECT_EQ(read->tracks[1].duration, 0.1 + 0.2);

  // JSON has no number for NaN, so a listing that holds one can't be read back.
  dump.tracks[1].bpm = std::nan("");
  EXPECT_FALSE(parse_dump(djlib::dump_to_json(dump)));
}

// Each entry is an array of exactly three: path, count and last. Both numbers are signed 64-bit
// integers, taken up to their limits; 3.0 is refused although its value is whole, and so is a
// count one past the maximum.
TEST(ParsePlayStats, ReadsOnlyArraysOfPathCountAndLast) {
  const auto stats = parse_play_stats(R"( [["a",3,-1],["b",-9223372036854775808,9223372036854775807]] )");
  ASSERT_TRUE(stats) << stats.error();
  EXPECT_EQ(*stats, (std::vector<records::PlayStat>{{"a", 3, -1}, {"b", INT64_MIN, INT64_MAX}}));
  EXPECT_TRUE(parse_play_stats("[]")->empty());
  for (const std::string bad : {R"([["a",3.0,1]])", R"([["a",3,1,4]])", R"([["a",3]])", "\xEF\xBB\xBF[]",
                                R"([{"path":"a","count":1,"last":1}])", R"([["a",9223372036854775808,1]])",
                                R"([["a",null,1]])", "[] x", R"({})"})
    EXPECT_FALSE(parse_play_stats(bad)) << bad;
}

// The index is keyed by cache_key of the song's path, not by the path itself. The test creates no
// file at /c/a, yet "A" counts as cached: the entry in the index decides.
TEST(RowIsCached, LooksTheKeyUpInTheIndex) {
  const std::map<std::string, std::filesystem::path> index{{cache_key("A"), "/c/a"}, {cache_key("C"), "/c/c"}};
  EXPECT_TRUE(row_is_cached(index, "A"));
  EXPECT_FALSE(row_is_cached(index, "B"));
  EXPECT_FALSE(row_is_cached({}, "A"));
}

}  // namespace
}  // namespace velmo::netlib
