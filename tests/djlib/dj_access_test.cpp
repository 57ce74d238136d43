/*
 * Checks the small helpers that read a DJ database: where it lies, how a path splits into folder
 * names, which artist a row gets, and how settings become music folders. The path and artist tests
 * are pure text; the settings tests build SQLite files. Failures are expected to show as empty
 * values, not as errors.
 */
#include "djlib/dj_access.hpp"

#include <gtest/gtest.h>

#include "support/temp_folder.hpp"

using namespace velmo::djlib;
using velmo::sqlite::Database;
using velmo::test_support::TempFolder;

TEST(DjAccess, LibraryPathIsUnderTheDjFolder) {
  EXPECT_EQ(dj_library_path("/home/u/.local/share"), "/home/u/.local/share/com.dravik.dj/library.db");
}

TEST(DjAccess, FolderNamesSplitAtBothSlashesAndDropTheFirstPiece) {
  using Names = std::vector<std::string>;
  // The drive letter, or the empty text before a leading slash, is the piece that is dropped. The
  // others are trimmed and put in lower case, "Ä" included.
  EXPECT_EQ(path_folder_names("D:\\Music\\Rock\\a.mp3"), (Names{"music", "rock", "a.mp3"}));
  EXPECT_EQ(path_folder_names("/Music/ Rock /Ä.mp3"), (Names{"music", "rock", "ä.mp3"}));
  EXPECT_EQ(path_folder_names("/a//b"), (Names{"a", "b"}));
  // A bare file name is itself the first piece, so nothing is left.
  EXPECT_EQ(path_folder_names("song.mp3"), Names{});
}

TEST(DjAccess, ArtistFromTheColumnOrTheFileName) {
  struct Case {
    const char* artist;
    const char* path;
    const char* name;
    const char* expected;
  };
  // "House - Artist A - Song B" in the folder House skips the leading "House" and gives "Artist
  // A". The column text "01 House", also the name of the song's folder, gives no artist, while "0
  // Degrees" in /Music is kept.
  const Case cases[] = {
      {"  Artist A  ", "/any/x.mp3", "x.mp3", "Artist A"},
      {"", "/Music/07. Artist A - Song B.flac", "07. Artist A - Song B.flac", "Artist A"},
      {"", "/Music/House/House - Artist A - Song B.mp3", "House - Artist A - Song B.mp3", "Artist A"},
      {"", "/Music/Song B.mp3", "Song B.mp3", ""},
      {"01 House", "/Music/01 House/track.mp3", "track.mp3", ""},
      {"0 Degrees", "/Music/x.mp3", "x.mp3", "0 Degrees"},
      {"", "/A/B/A - B - Song.mp3", "A - B - Song.mp3", "A"},
      {"", "/0a/b/1.0a - b - Song.mp3", "1.0a - b - Song.mp3", ""},
      {"", "/0x/B/0x - B - Song.mp3", "0x - B - Song.mp3", "x"},
      {"   ", "/m/Artist A - Song B.mp3", "Artist A - Song B.mp3", "Artist A"},
      {"", "/m/12_-_ - Artist.A - Song.mp3", "12_-_ - Artist.A - Song.mp3", "Artist.A"},
  };
  for (const auto& c : cases) EXPECT_EQ(dj_row_artist(c.artist, c.path, c.name), c.expected) << c.path;
}

TEST(DjAccess, SettingIsEmptyOnEveryFailure) {
  TempFolder dir;
  auto db = std::move(*Database::open(dir.path() / "s.db"));
  EXPECT_EQ(dj_setting(db, "root"), "") << "no settings table";
  // The columns have no declared type, so SQLite keeps 7 as an integer. A TEXT column would turn
  // it into '7' and the "not text" case would be lost.
  ASSERT_TRUE(db.exec("CREATE TABLE settings (k, v); INSERT INTO settings VALUES ('root', '/music'), ('otf', 7);"));
  EXPECT_EQ(dj_setting(db, "root"), "/music");
  EXPECT_EQ(dj_setting(db, "otf"), "") << "not text";
  EXPECT_EQ(dj_setting(db, "ROOT"), "") << "no row";
}

// The watcher's view of the DJ database: both folders in order, or nothing
// when there is no database to read.
TEST(DjAccess, MusicFoldersAreRootThenOtf) {
  using Folders = std::vector<std::string>;
  TempFolder dir;
  const auto file = dir.path() / "library.db";
  EXPECT_EQ(dj_music_folders(file), Folders{}) << "no file";
  dir.write("library.db", std::string(4096, 'x'));
  // Accepts an empty list as well as empty entries: what matters is that no folder name comes out
  // of a broken file.
  for (const auto& folder : dj_music_folders(file)) EXPECT_EQ(folder, "") << "not a database";
  std::filesystem::remove(file);
  {
    // The inner scope closes this connection before dj_music_folders opens the file.
    auto db = std::move(*Database::open(file));
    ASSERT_TRUE(db.exec("CREATE TABLE settings (k TEXT, v TEXT); INSERT INTO settings VALUES ('otf', '/m/otf');"));
  }
  // A missing root keeps its place as an empty string, so otf stays second.
  EXPECT_EQ(dj_music_folders(file), (Folders{"", "/m/otf"}));
  {
    auto db = std::move(*Database::open(file));
    // root is inserted after otf and still comes first: the order follows the keys, not the rows.
    ASSERT_TRUE(db.exec("INSERT INTO settings VALUES ('root', '/m');"));
  }
  EXPECT_EQ(dj_music_folders(file), (Folders{"/m", "/m/otf"}));
}
