#include "util/percent_decode.hpp"

#include <gtest/gtest.h>

namespace velmo {
namespace {

TEST(PercentDecode, DecodesEveryEscapeAndRefusesMalformedOnes) {
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {"", ""},
      {"/m/a.mp3", "/m/a.mp3"},
      {"%2Fm%2fmy%20song.mp3", "/m/my song.mp3"},  // hex digits in either case
      {"caf%C3%A9", "caf\xC3\xA9"},
      {"a+b", "a+b"},                              // "+" is not a blank in a path
      {"%25zz", "%zz"},                            // a decoded "%" is not decoded again
      {"%00", std::string(1, '\0')},               // callers refuse NUL themselves
      {"%", std::nullopt},
      {"a%2", std::nullopt},                       // cut short
      {"%zz", std::nullopt},
      {"%g0", std::nullopt},
      {"%0g", std::nullopt},
      {"/ok%20then%", std::nullopt},               // one bad escape spoils the whole text
  };
  for (const auto& [text, decoded] : cases) EXPECT_EQ(percent_decode(text), decoded) << text;
}

}  // namespace
}  // namespace velmo
