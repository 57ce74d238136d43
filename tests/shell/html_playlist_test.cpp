/*
 * Checks that a saved playlist page never replaces something already in the folder, and that a
 * failed save passes on the system's reason.
 */
#include "shell/html_playlist.hpp"

#include <gtest/gtest.h>

#include "support/temp_folder.hpp"

namespace velmo::shell {
namespace {

namespace fs = std::filesystem;
using test_support::read_file;
using test_support::TempFolder;
using test_support::write_file;

TEST(HtmlPlaylist, SavesUnderItsNameThenNumberedNeverOverAFileThere) {
  TempFolder tmp;
  const fs::path folder = tmp.path() / "Downloads";  // not made yet
  // Saving makes the missing folder itself.
  auto first = save_html_playlist(folder, "<html>one</html>");
  ASSERT_TRUE(first) << first.error();
  EXPECT_EQ(*first, folder / "VELMO Playlist.html");
  EXPECT_EQ(read_file(*first), "<html>one</html>");

  // A link in the way is a name that is taken, not a way to write elsewhere.
  fs::create_symlink(tmp.path() / "elsewhere.html", folder / "VELMO Playlist (1).html");
  // The link's target does not exist, so a check that follows links would take "(1)" for a free
  // name. The save has to go on to "(2)" and leave the target unmade.
  auto second = save_html_playlist(folder, "<html>two</html>");
  ASSERT_TRUE(second) << second.error();
  EXPECT_EQ(*second, folder / "VELMO Playlist (2).html");
  EXPECT_EQ(read_file(*second), "<html>two</html>");
  EXPECT_EQ(read_file(*first), "<html>one</html>");
  EXPECT_FALSE(fs::exists(tmp.path() / "elsewhere.html"));
}

TEST(HtmlPlaylist, AFolderThatCannotTakeItSaysWhy) {
  TempFolder tmp;
  const fs::path file = tmp.path() / "a file";
  write_file(file, "x");
  // A regular file stands where the folder should be, which Linux reports as error 20.
  auto saved = save_html_playlist(file, "<html></html>");
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error(), "Not a directory (os error 20)");
}

}  // namespace
}  // namespace velmo::shell
