/*
 * Checks how the library database is created, brought up to date and read. Opening through
 * open_library_db creates missing tables and migrates older files, while the helpers here open the
 * file directly, so looking at a result does not change it. Each test writes its rows in an inner
 * block whose connection closes before the code under test opens the same file. The last test
 * covers the difference between a list that is empty and one that could not be read.
 */
#include "ownlib/library_db.hpp"

#include <gtest/gtest.h>

#include "ownlib/own_lib.hpp"
#include "support/temp_folder.hpp"

namespace fs = std::filesystem;
using namespace velmo::ownlib;
using velmo::test_support::TempFolder;
using velmo::sqlite::Database;

namespace {

// Opens the file with no schema set-up or migration, and creates it if it is not there, which the
// migration test relies on. The file must be one that can be opened.
Database raw(const fs::path& file) { return std::move(*Database::open(file)); }

int64_t user_version(const fs::path& file) { return *raw(file).user_version(); }

std::vector<std::string> column_names(const fs::path& file) {
  auto db = raw(file);
  // cid is the column's position, so the last name returned is the last column of the table.
  auto st = *db.prepare("SELECT name FROM pragma_table_info('tracks') ORDER BY cid");
  std::vector<std::string> names;
  while (*st.step() == velmo::sqlite::Step::Row) names.push_back(*st.text(0));
  return names;
}

// "path|mtime|title|year;" for every row, in path order.
std::string tracks_summary(const fs::path& file) {
  auto db = raw(file);
  auto st = *db.prepare("SELECT path, mtime, title, year FROM tracks ORDER BY path");
  std::string out;
  while (*st.step() == velmo::sqlite::Step::Row)
    out += *st.text(0) + "|" + std::to_string(*st.integer(1)) + "|" + *st.text(2) + "|" +
           std::to_string(*st.integer(3)) + ";";
  return out;
}

// The layout before the year column existed. Both rows have a modification time other than zero,
// so a reset by the migration shows up.
constexpr const char* kOldTracks =
    "CREATE TABLE tracks (path TEXT PRIMARY KEY, title TEXT NOT NULL DEFAULT '', artist TEXT NOT NULL DEFAULT '',"
    " album TEXT NOT NULL DEFAULT '', genre TEXT NOT NULL DEFAULT '', bpm REAL NOT NULL DEFAULT 0,"
    " mkey TEXT NOT NULL DEFAULT '', dur REAL NOT NULL DEFAULT 0, added INTEGER NOT NULL DEFAULT 0,"
    " mtime INTEGER NOT NULL DEFAULT 0, size INTEGER NOT NULL DEFAULT 0, folder TEXT NOT NULL DEFAULT '');"
    "CREATE TABLE roots (path TEXT PRIMARY KEY);"
    "INSERT INTO tracks (path, title, mtime, size) VALUES ('/m/a.mp3', 'A', 111, 5), ('/m/b.mp3', 'B', 222, 6);";

TEST(LibraryDb, NewFileHasBothTablesYearLastAndVersionTwo) {
  TempFolder dir;
  const auto own = new_own_lib(dir.path());
  ASSERT_EQ(own->db(), dir.path() / "library.db");
  ASSERT_TRUE(fs::exists(own->db()));
  // SQLite adds a new column at the end of a table. With year last in a new file too, new and
  // migrated files share one column order.
  EXPECT_EQ(column_names(own->db()),
            (std::vector<std::string>{"path", "title", "artist", "album", "genre", "bpm", "mkey", "dur", "added",
                                      "mtime", "size", "folder", "year"}));
  EXPECT_EQ(user_version(own->db()), 2);
  EXPECT_TRUE(list_roots(own->db()).empty());
  EXPECT_EQ(own->progress().running, false);
  EXPECT_EQ(own->progress().last(), "");
}

TEST(LibraryDb, MigratesOlderFilesOnceAndLeavesCurrentOnesAlone) {
  struct Case {
    const char* name;
    int version;
    bool has_year;
    const char* expected;  // rows after one opening
    int64_t expected_version;
  };
  // Below version 2 each mtime is set to 0, so the next scan finds every file changed and reads
  // its tags again. A year column that is missing comes in as 0, and one already there keeps its
  // 7. Version 2 keeps 111 and 222, and version 5 is not lowered to 2.
  const Case cases[] = {
      {"version 0 without year", 0, false, "/m/a.mp3|0|A|0;/m/b.mp3|0|B|0;", 2},
      {"version 1 without year", 1, false, "/m/a.mp3|0|A|0;/m/b.mp3|0|B|0;", 2},
      {"version 0 with year", 0, true, "/m/a.mp3|0|A|7;/m/b.mp3|0|B|7;", 2},
      {"version 2", 2, true, "/m/a.mp3|111|A|7;/m/b.mp3|222|B|7;", 2},
      {"a newer version", 5, true, "/m/a.mp3|111|A|7;/m/b.mp3|222|B|7;", 5},
  };
  for (const Case& c : cases) {
    TempFolder dir;
    const auto file = dir.path() / "library.db";
    {
      // This connection must close at the end of the block, before the file is opened for
      // migration.
      auto db = raw(file);
      ASSERT_TRUE(db.exec(kOldTracks));
      if (c.has_year) {
        // The default of 7 fills both old rows and differs from the 0 a migration would give, so a
        // column that was replaced or reset would be noticed.
        ASSERT_TRUE(db.exec("ALTER TABLE tracks ADD COLUMN year INTEGER NOT NULL DEFAULT 7"));
      }
      ASSERT_TRUE(db.exec("PRAGMA user_version=" + std::to_string(c.version)));
    }
    ASSERT_TRUE(open_library_db(file)) << c.name;
    EXPECT_EQ(tracks_summary(file), c.expected) << c.name;
    EXPECT_EQ(user_version(file), c.expected_version) << c.name;
    EXPECT_EQ(column_names(file).back(), "year") << c.name;
  }
}

TEST(LibraryDb, RootsSortByAsciiLowerCaseOnly) {
  TempFolder dir;
  const auto file = dir.path() / "library.db";
  {
    auto db = *open_library_db(file);
    ASSERT_TRUE(db.exec("INSERT INTO roots VALUES ('b:/x'), ('A:/y'), ('a:/z'), ('\xC3\x9C/u'), ('9/n'),"
                        " ('D:/Music'), ('d:/music')"));
  }
  const auto roots = list_roots(file);
  ASSERT_EQ(roots.size(), 7u);
  // Folding makes "A:/y" and "a:/z" neighbours; in plain byte order "D:/Music" would come between
  // them.
  EXPECT_EQ(std::vector<std::string>(roots.begin(), roots.begin() + 3),
            (std::vector<std::string>{"9/n", "A:/y", "a:/z"}));
  EXPECT_EQ(roots[3], "b:/x");
  // Both names fold to "d:/music", so their order is not fixed and either one may come first.
  EXPECT_TRUE((roots[4] == "D:/Music" && roots[5] == "d:/music") || (roots[4] == "d:/music" && roots[5] == "D:/Music"));
  // A non-ASCII first letter is not folded and sorts after every ASCII one.
  EXPECT_EQ(roots[6], "\xC3\x9C/u");
  // read_roots can report a failure and list_roots cannot; on a readable file they must give the
  // same rows in the same order.
  EXPECT_EQ(*read_roots(file), roots);
}

TEST(LibraryDb, ReadsTracksAsRowsAndSkipsRowsOfTheWrongType) {
  TempFolder dir;
  const auto file = dir.path() / "library.db";
  {
    auto db = *open_library_db(file);
    // SQLite keeps 'nineteen' as text even in an INTEGER column, because it cannot be turned into
    // a number. That gives the third row a year of the wrong type.
    ASSERT_TRUE(db.exec(
        "INSERT INTO tracks (path,title,artist,album,genre,bpm,mkey,dur,added,mtime,size,folder,year) VALUES"
        " ('/m/a.mp3','T','A','Al','G',120,'8A',215,1700000000,5,6,'m',2004),"
        " ('/m/empty.mp3','','','','',0,'',0.5,0,0,0,'',0),"
        " ('/m/bad.mp3','T','A','Al','G',1,'',1,1,1,1,'m','nineteen')"));
  }
  auto read = read_own_tracks(file);
  // A row that is skipped does not count as an error; the other two must still arrive.
  ASSERT_EQ(read.error, "");
  auto& rows = read.rows;
  ASSERT_EQ(rows.size(), 2u);
  // Sorted here so the checks do not depend on the order in which rows are read.
  std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.path < b.path; });
  const auto& a = rows[0];
  EXPECT_EQ(a.path, "/m/a.mp3");
  EXPECT_EQ(a.title, "T");
  EXPECT_EQ(a.artist, "A");
  EXPECT_EQ(a.album, "Al");
  EXPECT_EQ(a.genre, "G");
  EXPECT_DOUBLE_EQ(a.bpm, 120.0);
  EXPECT_EQ(a.key, "8A");
  EXPECT_DOUBLE_EQ(a.duration, 215.0);
  EXPECT_EQ(a.added, 1700000000);
  // The table has no column for this flag, so it must come out false for stored songs.
  EXPECT_FALSE(a.hidden);
  EXPECT_EQ(a.folder, "m");
  EXPECT_EQ(a.year, 2004);
  EXPECT_EQ(rows[1].path, "/m/empty.mp3");
  EXPECT_EQ(rows[1].title, "");
  EXPECT_DOUBLE_EQ(rows[1].duration, 0.5);
  EXPECT_FALSE(rows[1].hidden);
}

TEST(LibraryDb, AFileThatCannotBeOpenedIsToldFromAnEmptyOne) {
  TempFolder dir;
  // The folder takes the database's place before the library is made, so new_own_lib itself must
  // cope with a file it cannot open and still return an object.
  fs::create_directory(dir.path() / "library.db");
  const auto own = new_own_lib(dir.path());
  EXPECT_FALSE(open_library_db(own->db()));
  EXPECT_TRUE(list_roots(own->db()).empty());
  // The scan and the listing must be able to tell this from an empty list.
  EXPECT_NE(read_own_tracks(own->db()).error, "");
  EXPECT_FALSE(read_roots(own->db()));
}

}  // namespace
