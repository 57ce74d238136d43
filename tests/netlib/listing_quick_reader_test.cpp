// Listings in the writer's form are read by a quick reader; whatever it
// takes must come out exactly as the general reader reads it. A key of no
// field makes the quick reader hand a text over, so each text is read once
// as it stands and once with such a key added, and both must agree.
#include "netlib/listing_quick_reader.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "listing_row.hpp"

#include "djlib/dump_json.hpp"
#include "netlib/listing_reader.hpp"
#include "netlib/song_cache.hpp"

namespace velmo::netlib {
namespace {

// `listing` with a key of no field added at its end, for the general reader.
std::string for_general_reader(std::string listing) {
  listing.insert(listing.rfind('}'), R"(,"unknown":[{"p":1}])");
  return listing;
}

TEST(ListingQuickReader, ReadsWhatItTakesAsTheGeneralReaderDoes) {
  const std::string texts[] = {
      std::string(R"({"found":true,"db":"d","root":"r","otf":"o","error":"","tracks":[)") +
          std::string(testing::kListingRow) + "]}",
      // Keys in any order, escaped, with the optional ones and white space between.
      " {\n \"tracks\" : [ { \"y\" : -7 , \"f\":\"\", \"h\":true, \"ad\":-9223372036854775808, \"d\":1e-7, "
      "\"k\":\"\", \"b\":18446744073709551615, \"g\":\"\\u00e9\\ud83c\\udfb5\", \"al\":\"tab\\there\", "
      "\"a\":\"\\\"q\\\"\", \"t\":\"\\/\", \"\\u0070\":\"C:\\\\M\u00fas\\\\x.mp3\"} ], \"dead\":18446744073709551615,"
      " \"schema\":-3, \"offline\":\"off\", \"server\":\"S\", \"error\":\"e\", \"otf\":\"\", \"root\":\"\","
      " \"db\":\"\", \"found\":false } \n",
      // Integers for the floating-point fields, a song without "y", no songs at all.
      R"({"found":true,"db":"","root":"","otf":"","error":"","tracks":[{"p":"x","t":"","a":"","al":"","g":"","b":-0,"k":"","d":12,"ad":9223372036854775807,"h":false,"f":""}]})",
      R"({"found":true,"db":"","root":"","otf":"","error":"","tracks":[ ]})",
  };
  for (const auto& text : texts) {
    records::Dump quick;
    ASSERT_TRUE(read_listing_quickly(text, quick, {})) << text;
    const auto general = parse_dump(for_general_reader(text));
    ASSERT_TRUE(general) << general.error();
    EXPECT_EQ(djlib::dump_to_json(quick), djlib::dump_to_json(*general)) << text;
  }
}

TEST(ListingQuickReader, HandsOverWhatItDoesNotTake) {
  const std::string head = R"({"found":true,"db":"d","root":"r","otf":"o","error":"",)";
  const std::string refused[] = {
      head + R"("tracks":[]})" + " x",
      head + R"("tracks":[],"db":"d"})",
      head + R"("tracks":[["x","","","","",0,"",0,0,false,""]]})",
      head + R"("tracks":[{"p":"x","t":"","a":"","al":"","g":"","b":0,"k":"","d":0,"ad":0,"h":false}]})",
      head + R"("tracks":[{"p":"x","t":"","a":"","al":"","g":"","b":0,"k":"","d":0,"ad":0,"h":false,"f":"","z":1}]})",
      head + R"("tracks":[{"p":"x","t":"","a":"","al":"","g":"","b":0,"k":"","d":0,"ad":1.0,"h":false,"f":""}]})",
      head + R"("tracks":[{"p":"x","t":"","a":"","al":"","g":"","b":1e999,"k":"","d":0,"ad":0,"h":false,"f":""}]})",
      head + R"("tracks":[],"dead":-1})",
      head + R"("tracks":[],"schema":9223372036854775808})",
      head + R"("tracks":[],"schema":99999999999999999999})",
      head + "\"tracks\":[],\"server\":\"\x01\"}",
      head + "\"tracks\":[],\"server\":\"\xC0\xAF\"}",
      R"(["found",true])",
      "{}",
      // Cut short where a number is due.
      head + R"("tracks":[],"schema":)",
      head + R"("tracks":[{"p":"x","t":"","a":"","al":"","g":"","b":0,"k":"","d":0,"ad":)",
  };
  for (const auto& text : refused) {
    // In room of exactly its own size, so that the sanitizers see a read past its end.
    const auto exact = std::make_unique<char[]>(text.size());
    std::copy(text.begin(), text.end(), exact.get());
    records::Dump quick;
    EXPECT_FALSE(read_listing_quickly({exact.get(), text.size()}, quick, {})) << text;
  }
}

// Strings are scanned several bytes at a time: each kind of byte that ends
// a plain run must be found wherever it stands in the run. (The general
// reader's own quick pass scans the same way, so the expected texts are
// written out here.)
TEST(ListingQuickReader, FindsEveryByteThatEndsAPlainRunAtAnyOffset) {
  struct Piece {
    std::string written;
    std::optional<std::string> read;  // none: the listing is refused
  };
  const Piece pieces[] = {{"\\n", "\n"},
                          {"\\u00e9", "\xC3\xA9"},
                          {"\\\"", "\""},
                          {"\xC3\xA9", "\xC3\xA9"},
                          {"\xF0\x9F\x8E\xB5", "\xF0\x9F\x8E\xB5"},
                          {"\x7F", "\x7F"},
                          {"\x01", std::nullopt},
                          {"\x1F", std::nullopt},
                          {"\xC3", std::nullopt},
                          {"\xFF", std::nullopt},
                          {"\"", std::nullopt}};
  for (const auto& piece : pieces)
    for (size_t offset = 0; offset <= 17; ++offset) {
      const std::string title = std::string(offset, 'a') + piece.written + "bbbbbbbbb";
      const std::string text =
          R"({"found":true,"db":"","root":"","otf":"","error":"","tracks":[{"p":"x","t":")" + title +
          R"(","a":"","al":"","g":"","b":0,"k":"","d":0,"ad":0,"h":false,"f":""}]})";
      records::Dump quick;
      ASSERT_EQ(read_listing_quickly(text, quick, {}), piece.read.has_value()) << title;
      if (piece.read) {
        EXPECT_EQ(quick.tracks.at(0).title, std::string(offset, 'a') + *piece.read + "bbbbbbbbb");
      }
    }
}

// Short decimals are read without the general number reader: each must
// come out as the very double that reader gives.
TEST(ListingQuickReader, ReadsDecimalsToTheNearestDouble) {
  const std::string_view written[] = {"0.1", "-0.0", "181.25", "0.3", "2.675", "123.456", "-99999.99999",
                                      "999999999999.999", "0.00000000000001", "9007199254740.993",
                                      "1234567890123456.7", "0.1e1", "1.7976931348623157", "4.35"};
  for (const auto number : written) {
    const std::string text =
        R"({"found":true,"db":"","root":"","otf":"","error":"","tracks":[{"p":"x","t":"","a":"","al":"","g":"","b":)" +
        std::string(number) + R"(,"k":"","d":0,"ad":0,"h":false,"f":""}]})";
    records::Dump quick;
    ASSERT_TRUE(read_listing_quickly(text, quick, {})) << number;
    double expected = 0;
    std::from_chars(number.data(), number.data() + number.size(), expected);
    EXPECT_EQ(std::bit_cast<uint64_t>(quick.tracks.at(0).bpm), std::bit_cast<uint64_t>(expected)) << number;
  }
}

// Songs not kept are only checked, and kept ones read again from their
// start: nothing of a dropped song may show in the next kept one.
TEST(ListingQuickReader, KeepsOnlyKeptSongsWithNothingOfTheOthers) {
  const std::string text =
      R"({"found":true,"db":"","root":"","otf":"","error":"","tracks":[)"
      R"({"p":"drop/a long path that needs room of its own","t":"a long title that needs room","a":"x","al":"x","g":"x","b":1,"k":"x","d":1,"ad":1,"h":true,"f":"x","y":2001},)"
      R"({"p":"keep/b","t":"","a":"","al":"","g":"","b":2,"k":"","d":2,"ad":2,"h":false,"f":""},)"
      R"({"p":"drop/c","t":"c","a":"","al":"","g":"","b":3,"k":"","d":3,"ad":3,"h":false,"f":"","y":3},)"
      R"({"p":"keep/d","t":"d","a":"","al":"","g":"","b":4,"k":"","d":4,"ad":4,"h":true,"f":"","y":4}]})";
  const PathKeepTest keep = [](std::string_view path) { return path.starts_with("keep/"); };
  records::Dump quick;
  ASSERT_TRUE(read_listing_quickly(text, quick, keep));
  const auto general = parse_dump_keeping(for_general_reader(text), keep);
  ASSERT_TRUE(general) << general.error();
  ASSERT_EQ(quick.tracks.size(), 2u);
  EXPECT_EQ(quick.tracks[0].year, 0);
  EXPECT_EQ(djlib::dump_to_json(quick), djlib::dump_to_json(*general));
}

// A dropped song is judged as a kept one: whatever is wrong in it gives
// parse_dump's verdict, text and place included, and what parse_dump takes
// leaves the same kept songs.
TEST(ListingQuickReader, JudgesDroppedSongsAsParseDumpDoes) {
  const std::string_view dropped[] = {
      // Taken: nothing to find.
      R"({"p":"drop/a","t":"\u00e9\ud83c\udfb5\n","a":"","al":"","g":"","b":-0,"k":"","d":12,"ad":9223372036854775807,"h":true,"f":"","y":-7})",
      R"({"p":"drop/a","t":"","a":"","al":"","g":"","b":1,"k":"","d":1,"ad":1,"h":false,"f":"","z":[{"p":1}]})",
      // A path with escapes decoded before the keep test.
      R"({"p":"keep\/escaped","t":"","a":"","al":"","g":"","b":1,"k":"","d":1,"ad":1,"h":false,"f":""})",
      // Refused.
      R"({"p":"drop/a","t":"","a":"","al":"","g":"","b":1,"k":"","d":1,"ad":1,"h":false})",
      R"({"p":"drop/a","t":"","t":"","a":"","al":"","g":"","b":1,"k":"","d":1,"ad":1,"h":false,"f":""})",
      R"({"p":"drop/a","t":"","a":"","al":"","g":"","b":1,"k":"","d":1,"ad":1.0,"h":false,"f":""})",
      R"({"p":"drop/a","t":"","a":"","al":"","g":"","b":1,"k":"","d":1,"ad":9223372036854775808,"h":false,"f":""})",
      R"({"p":"drop/a","t":"","a":"","al":"","g":"","b":1,"k":"","d":1,"ad":1,"h":false,"f":"","y":99999999999999999999})",
      R"({"p":"drop/a","t":"","a":"","al":"","g":"","b":1e999,"k":"","d":1,"ad":1,"h":false,"f":""})",
      R"({"p":"drop/a","t":"","a":"","al":"","g":"","b":"1","k":"","d":1,"ad":1,"h":false,"f":""})",
      R"({"p":"drop/a","t":"","a":"","al":"","g":"","b":1,"k":"","d":1,"ad":1,"h":0,"f":""})",
      R"({"p":"drop/a","t":"","a":"","al":"","g":null,"b":1,"k":"","d":1,"ad":1,"h":false,"f":""})",
      R"({"p":"drop/a","t":"\ud83c","a":"","al":"","g":"","b":1,"k":"","d":1,"ad":1,"h":false,"f":""})",
      R"({"p":"drop/a","t":"\x","a":"","al":"","g":"","b":1,"k":"","d":1,"ad":1,"h":false,"f":""})",
      "{\"p\":\"drop/a\",\"t\":\"\xC3\",\"a\":\"\",\"al\":\"\",\"g\":\"\",\"b\":1,\"k\":\"\",\"d\":1,"
      "\"ad\":1,\"h\":false,\"f\":\"\"}",
      "{\"p\":\"drop/\x01\",\"t\":\"\",\"a\":\"\",\"al\":\"\",\"g\":\"\",\"b\":1,\"k\":\"\",\"d\":1,"
      "\"ad\":1,\"h\":false,\"f\":\"\"}",
      R"({"p":"drop/a","t":"","a":"","al":"","g":"","b":1,"k":"","d":1,"ad":1,"h":false,"f":"")",
      R"(["drop/a","","","","",1,"",1,1,false,""])",
  };
  const PathKeepTest keep = [](std::string_view path) { return path.starts_with("keep/"); };
  for (const auto song : dropped) {
    const std::string text = R"({"found":true,"db":"","root":"","otf":"","error":"","tracks":[)" +
                             std::string(testing::kListingRow) + ",\n" + std::string(song) + "," +
                             std::string(testing::kListingRow) + "]}";
    const auto whole = parse_dump(text);
    const auto kept = parse_dump_keeping(text, [&keep](std::string_view path) {
      return keep(path) || path == "S:\\a.mp3";
    });
    ASSERT_EQ(kept.has_value(), whole.has_value()) << song;
    if (!whole) {
      EXPECT_EQ(kept.error(), whole.error()) << song;
      continue;
    }
    auto expected = *whole;
    std::erase_if(expected.tracks, [&keep](const records::Row& row) { return row.path != "S:\\a.mp3" && !keep(row.path); });
    EXPECT_EQ(djlib::dump_to_json(*kept), djlib::dump_to_json(expected)) << song;
  }
}

// The songs' long texts are kept in the listing's arena; rows copied or
// moved out of it keep their texts after the listing is gone, escaped texts
// included (the sanitized build checks).
TEST(ListingQuickReader, RowsTakenFromAListingOutliveIt) {
  const std::string text =
      R"({"found":true,"db":"","root":"","otf":"","error":"","tracks":[)"
      R"({"p":"M:\\Album\\a song with a long name.mp3","t":"a title \"quoted\" at length","a":"","al":"","g":"","b":1,"k":"","d":1,"ad":1,"h":false,"f":""},)"
      R"({"p":"M:/Album/another song with a long name.mp3","t":"B","a":"","al":"","g":"","b":2,"k":"","d":2,"ad":2,"h":false,"f":""}]})";
  std::vector<records::Row> taken;
  {
    auto listing = parse_dump(text);
    ASSERT_TRUE(listing) << listing.error();
    ASSERT_TRUE(listing->texts);
    EXPECT_GT(listing->texts->bytes(), 0u);
    taken.push_back(listing->tracks[0]);
    taken.push_back(std::move(listing->tracks[1]));
  }
  EXPECT_EQ(taken[0].path, "M:\\Album\\a song with a long name.mp3");
  EXPECT_EQ(taken[0].title, "a title \"quoted\" at length");
  EXPECT_EQ(taken[1].path, "M:/Album/another song with a long name.mp3");
  EXPECT_EQ(taken[1].title, "B");
}

}  // namespace
}  // namespace velmo::netlib
