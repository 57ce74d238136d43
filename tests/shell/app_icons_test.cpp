/*
 * Checks that icon pictures are written into a hicolor theme tree below a base folder, and that a
 * later run touches just the files whose bytes differ. File contents show what was written, and
 * inode numbers show that an unchanged file was not replaced.
 */
#include "shell/app_icons.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "support/temp_folder.hpp"

namespace velmo::shell {
namespace {

using test_support::read_file;
using test_support::TempFolder;
using test_support::write_file;

// The span borrows the string's bytes, so the string must outlive the pictures built from it.
std::span<const unsigned char> bytes_of(const std::string& text) {
  return {reinterpret_cast<const unsigned char*>(text.data()), text.size()};
}

// Gives 0 when the file cannot be read by stat.
ino_t inode(const std::filesystem::path& file) {
  struct stat st{};
  return ::stat(file.c_str(), &st) == 0 ? st.st_ino : 0;
}

std::filesystem::path icon_file(const std::filesystem::path& base, int size) {
  return base / "icons/hicolor" / (std::to_string(size) + "x" + std::to_string(size)) / "apps/com.velmo.player.png";
}

TEST(HicolorIcons, WritesMissingFilesAndReplacesDifferentOnesOnly) {
  TempFolder base;
  const std::string small = "png-16", large = "png-512 bytes";
  const std::vector<IconPicture> pictures = {{16, bytes_of(small)}, {512, bytes_of(large)}};

  const auto icons = write_hicolor_icons(base.path(), pictures);
  ASSERT_TRUE(icons) << icons.error();
  EXPECT_EQ(*icons, base.path() / "icons");
  EXPECT_EQ(read_file(icon_file(base.path(), 16)), small);
  EXPECT_EQ(read_file(icon_file(base.path(), 512)), large);

  // The same bytes again: nothing is rewritten.
  const ino_t kept = inode(icon_file(base.path(), 512));
  // Both texts are six bytes long, so comparing sizes alone would miss the change.
  write_file(icon_file(base.path(), 16), "png-XX");  // same size, other bytes
  ASSERT_TRUE(write_hicolor_icons(base.path(), pictures));
  EXPECT_EQ(inode(icon_file(base.path(), 512)), kept);
  EXPECT_EQ(read_file(icon_file(base.path(), 16)), small);

  // The old content is longer than the new, so a leftover tail would show.
  write_file(icon_file(base.path(), 512), "older, longer picture bytes");
  ASSERT_TRUE(write_hicolor_icons(base.path(), pictures));
  EXPECT_EQ(read_file(icon_file(base.path(), 512)), large);
}

TEST(HicolorIcons, FailsWhenTheThemeFolderCannotBeMade) {
  TempFolder base;
  // A regular file named "icons" keeps the size folders from being created below it.
  write_file(base.path() / "icons", "a file where the folder belongs");
  const std::string png = "png";
  const std::vector<IconPicture> pictures = {{16, bytes_of(png)}};
  EXPECT_FALSE(write_hicolor_icons(base.path(), pictures));
}

}  // namespace
}  // namespace velmo::shell
