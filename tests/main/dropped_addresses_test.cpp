/*
 * Checks the two steps that dropped address text can go through. One blanks the lines that are not
 * local file addresses while keeping the text's length, and the other turns file addresses into
 * decoded paths. Both tests are tables run in one loop, with the case name printed on a mismatch.
 */
#include "main/dropped_addresses.hpp"

#include <gtest/gtest.h>

namespace velmo::main {
namespace {

TEST(OnlyLocalFileAddresses, OtherAddressesAreBlankedInPlace) {
  struct Case {
    const char* name;
    std::string_view dropped, kept;
  };
  // Blanking writes one space per byte and keeps the LF, so line positions hold.
  // "javascript:alert(1)" is 19 bytes and its CR is blanked too, giving 20 spaces before the LF. A
  // kept line retains its CR.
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

TEST(LocalFilePaths, OnlyThisComputersFilesGivePaths) {
  using Paths = std::vector<std::string>;
  struct Case {
    const char* name;
    std::string_view dropped;
    Paths paths;
  };
  // Paths come out in the order dropped, and a rejected line adds nothing instead of an empty
  // path. The cut at a bare # or ? must come before unescaping: %23 and %3F end up in the name,
  // while a literal # ends it.
  const Case cases[] = {
      {"a song from a file manager", "file:///music/a%20song.flac\r\n", {"/music/a song.flac"}},
      {"several files in order, LF only, the last unended", "file:///b.mp3\nfile:///a.mp3", {"/b.mp3", "/a.mp3"}},
      {"this computer by name, any case", "FILE://LocalHost/a.mp3", {"/a.mp3"}},
      {"non-ASCII and escaped # and ? stay in the name", "file:///caf%C3%A9%20%23%3F.mp3", {"/caf\u00e9 #?.mp3"}},
      {"a bare # or ? ends the path", "file:///a.mp3#t=1\nfile:///b.mp3?x", {"/a.mp3", "/b.mp3"}},
      {"another computer's file", "file://server/share/a.mp3", {}},
      {"a host that only begins like this computer", "file://localhostile/a.mp3", {}},
      {"no host part", "file:/a.mp3\nfile:a.mp3", {}},
      {"a malformed escape", "file:///a%2.mp3\nfile:///b%zz.mp3", {}},
      {"a NUL in the name", "file:///a%00.mp3", {}},
      {"script, data and web addresses", "javascript:x\ndata:,x\nhttps://a.b/a.mp3", {}},
      {"comments and blanked lines", "# file:///a.mp3\r\n        \r\nfile:///b.mp3", {"/b.mp3"}},
      {"nothing", "", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(local_file_paths(c.dropped), c.paths) << c.name;
}

}  // namespace
}  // namespace velmo::main
