#include "main/dropped_addresses.hpp"

#include <gtest/gtest.h>

namespace velmo::main {
namespace {

TEST(OnlyLocalFileAddresses, OtherAddressesAreBlankedInPlace) {
  struct Case {
    const char* name;
    std::string_view dropped, kept;
  };
  const Case cases[] = {
      {"a song from a file manager", "file:///music/a%20song.flac\r\n", "file:///music/a%20song.flac\r\n"},
      {"several files, LF only, the last unended", "file:///a.mp3\nfile:///b.wsz", "file:///a.mp3\nfile:///b.wsz"},
      {"a file address in capitals", "FILE:///a.mp3", "FILE:///a.mp3"},
      {"a script address", "javascript:alert(1)\r\n", "                    \n"},
      {"a script address in capitals, after blanks", " JavaScript:x\r\n", "              \n"},
      {"a data address", "data:,x", "       "},
      {"a web address", "https://a.b/", "            "},
      {"a page of the program", "vel://localhost/", "                "},
      {"files and a script address mixed", "file:///a\r\njavascript:x\r\nfile:///b\r\n",
       "file:///a\r\n             \nfile:///b\r\n"},
      {"a comment line", "# x\r\nfile:///a\r\n", "    \nfile:///a\r\n"},
      {"a file link with its title", "file:///a\nA song", "file:///a\n      "},
      {"the scheme alone", "file:", "     "},
      {"nothing", "", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(only_local_file_addresses(c.dropped), c.kept) << c.name;
}

}  // namespace
}  // namespace velmo::main
