/*
 * Checks how semantic versions are parsed and ordered. One table compares pairs through a helper
 * that parses both sides first, and the other lists texts the parser must refuse.
 */
#include "update/update_version.hpp"

#include <gtest/gtest.h>

namespace velmo::update {
namespace {

// The fallback 99 lies outside the -1, 0 and 1 that the table expects, so a pair that does not
// parse also fails the comparison, and an empty optional is never dereferenced.
int order(const char* a, const char* b) {
  const auto va = parse_semantic_version(a), vb = parse_semantic_version(b);
  EXPECT_TRUE(va && vb) << a << " / " << b;
  return va && vb ? compare_versions(*va, *vb) : 99;
}

TEST(UpdateVersion, OrdersBySemanticPrecedence) {
  struct Case {
    const char* a;
    const char* b;
    int expected;
  };
  const Case cases[] = {
      {"0.1.20", "0.1.20", 0},
      {"0.1.21", "0.1.20", 1},
      {"0.2.0", "0.1.20", 1},
      {"1.0.0", "0.99.99", 1},
      {"0.1.9", "0.1.10", -1},  // numbers, not text
      {"0.1.21-beta.1", "0.1.21", -1},
      {"0.1.21-beta.1", "0.1.20", 1},
      {"0.1.21-alpha", "0.1.21-alpha.1", -1},
      {"0.1.21-alpha.2", "0.1.21-alpha.10", -1},
      {"0.1.21-1", "0.1.21-alpha", -1},  // numeric identifiers before others
      {"0.1.21+build.7", "0.1.21", 0},    // build metadata does not count
      {"0.1.21+a", "0.1.21+b", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(order(c.a, c.b), c.expected) << c.a << " vs " << c.b;
}

TEST(UpdateVersion, RefusesWhatIsNoVersion) {
  // 99999999999999999999 is above 2^64 - 1, about 1.8e19, so a number too large for 64 bits is
  // refused, not wrapped.
  for (const char* text : {"", "0.1", "0.1.20.1", "v0.1.20", "01.1.20", "0.1.x", "0.1.20-", "0.1.20+", "0.1.20-a..b",
                           "0.1.20-01", "0.1.20-a_b", " 0.1.20", "99999999999999999999.0.0"})
    EXPECT_FALSE(parse_semantic_version(text)) << '"' << text << '"';
  // A lone 0 is a valid numeric identifier, unlike the 01 above.
  EXPECT_TRUE(parse_semantic_version("0.1.20-0.beta-2+sha.5114f85"));
}

}  // namespace
}  // namespace velmo::update
