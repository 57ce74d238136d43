/*
 * Checks which paths a page may pass: a single path by itself, then a list as a whole.
 */
#include "util/page_path.hpp"

#include <gtest/gtest.h>

namespace velmo {
namespace {

TEST(PagePath, OnlyAbsolutePathsWithoutNulPass) {
  // The length 15 is needed because a string built from a plain literal would stop at the NUL.
  // Rejections show a NUL as \0 and an invalid byte as U+FFFD.
  const std::pair<std::string, const char*> cases[] = {
      {"/music/a.mp3", nullptr},
      {"/", nullptr},
      {"", "Invalid path: \"\""},
      {"a.mp3", "Invalid path: a.mp3"},
      {"./a.mp3", "Invalid path: ./a.mp3"},
      {"D:\\Music\\x.mp3", "Invalid path: D:\\Music\\x.mp3"},
      {std::string("/music/a.mp3\0.x", 15), "Invalid path: /music/a.mp3\\0.x"},
      {std::string("/music/caf\xe9.mp3") + '\0', "Invalid path: /music/caf\xef\xbf\xbd.mp3\\0"},
  };
  for (const auto& [path, rejection] : cases) {
    const auto checked = check_page_path(path);
    if (!rejection) EXPECT_TRUE(checked) << path;
    else EXPECT_EQ(checked ? "passed" : checked.error(), rejection);
  }
  const std::vector<std::string> list{"/a", "b", ""};
  // The first bad entry is the one reported, and an empty list passes.
  EXPECT_EQ(check_page_paths(list).error(), "Invalid path: b");
  EXPECT_TRUE(check_page_paths(std::vector<std::string>{}));
}

}  // namespace
}  // namespace velmo
