/*
 * Checks the limits of the JSON reader and the exact fault texts it gives, with deep input built
 * by a helper that repeats an opening piece.
 */
#include "util/json_tree.hpp"

#include <gtest/gtest.h>

#include <string>

#include "util/json_sax.hpp"

namespace velmo {
namespace {

std::string nested(size_t depth, std::string_view open = "[") {
  std::string text;
  for (size_t i = 0; i < depth; ++i) text += open;
  return text;
}

TEST(JsonTree, ReadsAnswersWithinTheLimitsAndNamesTheFaultOtherwise) {
  const std::pair<std::string, std::string> faults[] = {
      {nested(kMaxJsonDepth + 1), "nesting deeper than 256 at line 1 column 257"},
      {R"({"zz":)" + nested(1000, R"({"a":)"), "nesting deeper than 256 at line 1 column 1282"},
      {"[\n" + nested(300), "nesting deeper than 256 at line 2 column 256"},
      {R"({"n": 1e999})", "number overflow parsing '1e999' at line 1 column 11"},
      {"\xEF\xBB\xBF{}", std::string(kByteOrderMarkFault)},
      {"[1,]", "syntax error while parsing value - unexpected ']'; expected '[', '{', or a literal at line 1 column 4"},
  };
  for (const auto& [text, fault] : faults) {
    auto read = read_json_tree(text);
    ASSERT_FALSE(read) << text.substr(0, 40);
    EXPECT_EQ(read.error(), fault);
  }

  // 256 levels are read; brackets inside strings are no levels at all.
  const std::string deepest = nested(kMaxJsonDepth) + std::string(kMaxJsonDepth, ']');
  EXPECT_TRUE(read_json_tree(deepest));
  // The escaped quote does not end the string, so the bracket after it is still text.
  auto quoted = read_json_tree(R"({"a": ")" + nested(1000) + R"(\"[", "a": 2})");
  ASSERT_TRUE(quoted) << quoted.error();
  EXPECT_EQ((*quoted)["a"], 2);  // the later key counts
}

}  // namespace
}  // namespace velmo
