/*
 * Checks the JSON text of a listing down to the byte: the form of numbers, the order of the keys
 * and the escapes in strings. append_listing_number is tested alone first, then dump_to_json on an
 * empty listing and on one with two rows. Exact text matters because a JSON reader would accept
 * other spellings of the same values.
 */
#include "djlib/dump_json.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace velmo::djlib;
using velmo::records::Dump;
using velmo::records::Row;

TEST(DumpJson, NumbersInTheListingForm) {
  // From 0.00001 up to just below 1e16 numbers are written out, with ".0" added to whole ones; the
  // cases beyond those ends use an exponent, with a plus sign if it is positive. NaN and the
  // infinities become null, as JSON has no form for them.
  const std::pair<double, const char*> cases[] = {
      {std::nan(""), "null"},
      {std::numeric_limits<double>::infinity(), "null"},
      {-std::numeric_limits<double>::infinity(), "null"},
      {128, "128.0"},
      {0, "0.0"},
      {-0.0, "-0.0"},
      {0.00001, "0.00001"},
      {0.000001, "1e-6"},
      {127.95, "127.95"},
      {0.5, "0.5"},
      {2500000, "2500000.0"},
      {1e15, "1000000000000000.0"},
      {9999999999999998, "9999999999999998.0"},
      {1e16, "1e+16"},
      {1.5e16, "1.5e+16"},
      {2.5e-7, "2.5e-7"},
      {-3.25, "-3.25"},
      {1e300, "1e+300"},
      {0.1 + 0.2, "0.30000000000000004"},
      {123456.789, "123456.789"},
  };
  for (const auto& [value, expected] : cases) {
    std::string out;
    append_listing_number(out, value);
    EXPECT_EQ(out, expected) << expected;
  }
}

TEST(DumpJson, EmptyListingHasEveryKey) {
  EXPECT_EQ(dump_to_json(Dump{}),
            R"({"found":false,"db":"","root":"","otf":"","error":"","tracks":[],"server":"","offline":"",)"
            R"("schema":0,"dead":0})");
}

TEST(DumpJson, RowsAndEscapes) {
  // The largest 64-bit unsigned value would not survive a signed integer or a double.
  Dump dump{.found = true, .db = "C:\\db", .schema = -3, .dead = 18446744073709551615u};
  dump.tracks.push_back(Row{.path = "/m/a.mp3",
                            .title = std::string("q\"b\\t\tc\x01/\xc3\xa9\b\f\n\r\x1f\x7f"),
                            .bpm = std::nan(""),
                            .duration = 0,
                            .added = -5,
                            .hidden = true,
                            .year = 1999});
  // Fields left unset are still written, with their empty, zero or false values.
  dump.tracks.push_back(Row{.path = "b", .bpm = 128, .duration = 212.5});
  EXPECT_EQ(dump_to_json(dump),
            R"({"found":true,"db":"C:\\db","root":"","otf":"","error":"","tracks":[)"
            R"({"p":"/m/a.mp3","t":"q\"b\\t\tc\u0001/é\b\f\n\r\u001f)"
            "\x7f"
            R"(","a":"","al":"","g":"","b":null,"k":"","d":0.0,"ad":-5,"h":true,"f":"","y":1999},)"
            R"({"p":"b","t":"","a":"","al":"","g":"","b":128.0,"k":"","d":212.5,"ad":0,"h":false,"f":"","y":0}],)"
            R"("server":"","offline":"","schema":-3,"dead":18446744073709551615})");
}
