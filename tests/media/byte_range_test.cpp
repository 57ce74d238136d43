#include <gtest/gtest.h>

#include "media/byte_range.hpp"

using velmo::media::ByteRange;
using velmo::media::resolve_byte_range;
using Kind = ByteRange::Kind;

namespace {

struct Case {
  const char* header;  // nullptr: no Range header
  std::uint64_t size;
  Kind kind;
  std::uint64_t first;
  std::uint64_t length;
};

const Case kCases[] = {
    // No header: the whole file.
    {nullptr, 1000, Kind::whole, 0, 1000},
    {nullptr, 0, Kind::whole, 0, 0},
    // One closed range, clamped at the end.
    {"bytes=0-99", 1000, Kind::partial, 0, 100},
    {"bytes=100-199", 1000, Kind::partial, 100, 100},
    {"bytes=999-999", 1000, Kind::partial, 999, 1},
    {"bytes=990-5000", 1000, Kind::partial, 990, 10},
    {"bytes=0-99999999999999999999999", 1000, Kind::partial, 0, 1000},
    // Open-ended.
    {"bytes=0-", 1000, Kind::partial, 0, 1000},
    {"bytes=500-", 1000, Kind::partial, 500, 500},
    // Suffix: the last n bytes, all of them when n is larger than the file.
    {"bytes=-100", 1000, Kind::partial, 900, 100},
    {"bytes=-5000", 1000, Kind::partial, 0, 1000},
    {"bytes=-99999999999999999999999", 1000, Kind::partial, 0, 1000},
    // Unit in any case, blanks around the parts, an empty list element.
    {"Bytes=10-20", 1000, Kind::partial, 10, 11},
    {" bytes = 10-20 ", 1000, Kind::partial, 10, 11},
    {"bytes=10-20,", 1000, Kind::partial, 10, 11},
    // Past the end, or nothing asked for.
    {"bytes=1000-", 1000, Kind::unsatisfiable, 0, 0},
    {"bytes=5000-6000", 1000, Kind::unsatisfiable, 0, 0},
    {"bytes=99999999999999999999999-", 1000, Kind::unsatisfiable, 0, 0},
    {"bytes=-0", 1000, Kind::unsatisfiable, 0, 0},
    {"bytes=0-", 0, Kind::unsatisfiable, 0, 0},
    {"bytes=-10", 0, Kind::unsatisfiable, 0, 0},
    // Malformed: ignored, the whole file.
    {"", 1000, Kind::whole, 0, 1000},
    {"bytes=", 1000, Kind::whole, 0, 1000},
    {"bytes=-", 1000, Kind::whole, 0, 1000},
    {"bytes=500-100", 1000, Kind::whole, 0, 1000},
    {"bytes=abc", 1000, Kind::whole, 0, 1000},
    {"bytes=1x-2", 1000, Kind::whole, 0, 1000},
    {"bytes=+10-+20", 1000, Kind::whole, 0, 1000},
    {"bytes=1 0-20", 1000, Kind::whole, 0, 1000},
    {"items=0-10", 1000, Kind::whole, 0, 1000},
    {"bytes 0-10", 1000, Kind::whole, 0, 1000},
    // Several ranges: served whole rather than as a multipart answer.
    {"bytes=0-1,5-9", 1000, Kind::whole, 0, 1000},
    {"bytes=0-1, -5", 1000, Kind::whole, 0, 1000},
};

TEST(ByteRange, ResolvesEachHeaderAgainstTheFileSize) {
  for (const Case& c : kCases) {
    const auto header = c.header ? std::optional<std::string_view>(c.header) : std::nullopt;
    const ByteRange r = resolve_byte_range(header, c.size);
    const std::string label = std::string(c.header ? c.header : "(none)") + " size " + std::to_string(c.size);
    EXPECT_EQ(r.kind, c.kind) << label;
    if (r.kind == c.kind && c.kind != Kind::unsatisfiable) {
      EXPECT_EQ(r.first, c.first) << label;
      EXPECT_EQ(r.length, c.length) << label;
    }
  }
}

}  // namespace
