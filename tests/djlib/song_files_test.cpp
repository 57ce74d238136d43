// Whether a listed song's file is there: a regular file, links followed,
// whether its folder is read whole (many songs in it) or each song is looked
// up (few), and whether or not the folder may be read.
#include "djlib/song_files.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/temp_folder.hpp"

namespace velmo::djlib {
namespace {

namespace fs = std::filesystem;
using test_support::TempFolder;

struct Song {
  std::string name;
  bool there;
};

// Makes the folder's entries and answers for the listed `songs` inside it.
std::vector<unsigned char> songs_in(const fs::path& folder, const std::vector<Song>& songs, bool readable) {
  fs::create_directories(folder / "sub");
  std::ofstream(folder / "file.mp3").close();
  std::ofstream(folder / "other.mp3").close();
  fs::create_symlink(folder / "file.mp3", folder / "link.mp3");
  fs::create_symlink(folder / "nowhere.mp3", folder / "dangling.mp3");
  fs::create_symlink(folder / "sub", folder / "folder-link.mp3");
  ::mkfifo((folder / "pipe.mp3").c_str(), 0600);
  if (!readable) fs::permissions(folder, fs::perms::owner_write | fs::perms::owner_exec);
  std::vector<records::Row> rows;
  for (const auto& song : songs) rows.push_back({.path = (folder / song.name).string()});
  auto exists = song_files_exist(rows);
  fs::permissions(folder, fs::perms::owner_all);
  return exists;
}

TEST(SongFiles, RegularFilesAndLinksToThemAreThereWhateverTheFolderAllows) {
  const std::vector<Song> kinds = {{"file.mp3", true},      {"link.mp3", true},         {"other.mp3", true},
                                   {"gone.mp3", false},     {"FILE.mp3", false},        {"sub", false},
                                   {"dangling.mp3", false}, {"folder-link.mp3", false}, {"pipe.mp3", false},
                                   {"file.mp3", true}};
  std::vector<unsigned char> expected;
  for (const auto& song : kinds) expected.push_back(song.there);
  TempFolder dir;
  // Many songs in one folder, then only the first few of them; a folder that
  // may not be read is looked into song by song (for root every folder may).
  for (const bool readable : {true, false}) {
    const auto folder = dir.path() / (readable ? "readable" : "closed");
    EXPECT_EQ(songs_in(folder / "many", kinds, readable), expected) << readable;
    const std::vector<Song> few(kinds.begin(), kinds.begin() + 5);
    EXPECT_EQ(songs_in(folder / "few", few, readable), std::vector(expected.begin(), expected.begin() + 5))
        << readable;
  }
}

TEST(SongFiles, SongsOfAFolderThatIsGoneOrNoFolderAreGone) {
  TempFolder dir;
  std::ofstream(dir.path() / "plain").close();
  std::vector<records::Row> rows;
  for (int i = 0; i < 10; ++i) {
    rows.push_back({.path = (dir.path() / "gone" / (std::to_string(i) + ".mp3")).string()});
    rows.push_back({.path = (dir.path() / "plain" / (std::to_string(i) + ".mp3")).string()});
  }
  rows.push_back({.path = "relative-and-gone.mp3"});
  EXPECT_EQ(song_files_exist(rows), std::vector<unsigned char>(rows.size(), 0));
}

}  // namespace
}  // namespace velmo::djlib
