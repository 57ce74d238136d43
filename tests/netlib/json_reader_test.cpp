#include "netlib/json_reader.hpp"

#include <gtest/gtest.h>

#include <string>

namespace velmo::netlib {
namespace {

std::string nested(size_t depth, char open, char close) { return std::string(depth, open) + std::string(depth, close); }

TEST(ReadJsonQuickly, LeavesNestingPast256ToTheFullReader) {
  for (const auto& [open, close] : {std::pair{'[', ']'}, std::pair{'{', '}'}}) {
    // Objects nest through a key each.
    const auto text = [&](size_t depth) {
      if (open == '[') return nested(depth, '[', ']');
      std::string out;
      for (size_t i = 1; i < depth; ++i) out += "{\"k\":";
      return out + "{}" + std::string(depth - 1, '}');
    };
    SkipFrame at_limit, past_limit;
    EXPECT_TRUE(read_json_quickly(text(256), at_limit)) << open;
    EXPECT_FALSE(read_json_quickly(text(257), past_limit)) << open;
  }
  // Deep nesting inside a listing's unknown key is read again in full.
  SkipFrame root;
  EXPECT_FALSE(read_json_quickly("{\"found\":true,\"x\":" + nested(100000, '[', ']') + "}", root));
}

}  // namespace
}  // namespace velmo::netlib
