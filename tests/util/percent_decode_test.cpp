#include "util/percent_decode.hpp"

#include <gtest/gtest.h>

namespace velmo {
namespace {

TEST(PercentDecode, DecodesEveryEscapeAndRefusesMalformedOnes) {
  const struct {
    std::string text;
    std::optional<std::string> as_path;   // "+" is itself
    std::optional<std::string> as_query;  // "+" is a space
  } cases[] = {
      {"", "", ""},
      {"/m/a.mp3", "/m/a.mp3", "/m/a.mp3"},
      {"%2Fm%2fmy%20song.mp3", "/m/my song.mp3", "/m/my song.mp3"},  // hex digits in either case
      {"caf%C3%A9", "caf\xC3\xA9", "caf\xC3\xA9"},
      {"a+b", "a+b", "a b"},
      {"a%2Bb+c", "a+b+c", "a+b c"},  // an encoded "+" is always a "+"
      {"%25zz", "%zz", "%zz"},        // a decoded "%" is not decoded again
      {"%2520", "%20", "%20"},
      {"%00", std::string(1, '\0'), std::string(1, '\0')},  // callers refuse NUL themselves
      {"%", std::nullopt, std::nullopt},
      {"a%2", std::nullopt, std::nullopt},  // cut short
      {"%zz", std::nullopt, std::nullopt},
      {"%g0", std::nullopt, std::nullopt},
      {"%0g", std::nullopt, std::nullopt},
      {"%+A", std::nullopt, std::nullopt},  // a sign is no hex digit
      {"%-1", std::nullopt, std::nullopt},
      {"/ok%20then%", std::nullopt, std::nullopt},  // one bad escape spoils the whole text
  };
  for (const auto& c : cases) {
    EXPECT_EQ(percent_decode(c.text), c.as_path) << c.text;
    EXPECT_EQ(percent_decode(c.text, PlusSign::Space), c.as_query) << c.text;
  }
}

}  // namespace
}  // namespace velmo
