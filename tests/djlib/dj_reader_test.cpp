/*
 * Runs load_dj_library on SQLite files built for each case and checks the listing it returns.
 * make_songs puts the music files on disk and make_dj_db writes the database whose rows point to
 * them, because a row counts as a track only if its file exists. Failures come back inside the
 * listing, so the tests look at found, error, dead and tracks together instead of expecting a
 * throw. The later tests cover queries without an end, oversized values and the folder taken from
 * the environment.
 */
#include "djlib/dj_reader.hpp"

#include <gtest/gtest.h>

#include "djlib/dj_access.hpp"
#include "support/env_var.hpp"
#include "support/temp_folder.hpp"

namespace fs = std::filesystem;
using namespace velmo::djlib;
using velmo::sqlite::Database;
using velmo::test_support::EnvVar;
using velmo::test_support::TempFolder;
using velmo::test_support::write_file;

namespace {

// No column has a type, so SQLite stores each value just as it was inserted. That lets a test put
// text in bpm or a fraction in added.
constexpr const char* kTracksTable =
    "CREATE TABLE tracks (path, title, artist, album, genre, bpm, mkey, duration, added, hidden, folder, filename,"
    " year);";
// Lacks hidden and year, the two columns the reader can do without.
constexpr const char* kOldTracksTable =
    "CREATE TABLE tracks (path, title, artist, album, genre, bpm, mkey, duration, added, folder, filename);";

// A DJ database made by `sql` under base/com.dravik.dj, with `?` in the SQL
// standing for the folder of the music files.
fs::path make_dj_db(const fs::path& base, const std::string& sql) {
  const auto file = dj_library_path(base);
  fs::create_directories(file.parent_path());
  auto db = std::move(*Database::open(file));
  std::string filled = sql;
  // Runs until no '?' is left, so the SQL cannot use '?' for anything else, and the base path must
  // not contain one or the loop would not end.
  for (size_t at; (at = filled.find('?')) != std::string::npos;) filled.replace(at, 1, (base / "m").string());
  // EXPECT and not ASSERT, since a failing ASSERT returns without a value and this function has to
  // return the path.
  EXPECT_TRUE(db.exec(filled)) << db.error_text();
  return file;
}

void make_songs(const fs::path& base, std::initializer_list<const char*> names) {
  // Empty files are enough: the tests need them to exist, not to hold music.
  for (const auto* name : names) write_file(base / "m" / name, "");
}

}  // namespace

TEST(DjReader, ReadsTypedRowsSettingsAndVersion) {
  TempFolder dir;
  // c.mp3 exists so that the three unreadable rows pointing to it cannot count as dead. They are
  // left out of the listing without adding to `dead`, which is why 0 dead and 2 tracks are
  // expected from five rows.
  make_songs(dir.path(), {"a.mp3", "b.mp3", "c.mp3"});
  make_dj_db(dir.path(),
             std::string(kTracksTable) +
                 "PRAGMA user_version=7;"
                 "CREATE TABLE settings (k TEXT, v TEXT);"
                 "INSERT INTO settings VALUES ('root', ''), ('otf', '');"
                 "INSERT INTO tracks VALUES ('?/a.mp3', 'Song A', '  Padded  ', 'Al', 'G', 128.5, '8A', 200, 1700000000,"
                 " 1, 'Crate', 'a.mp3', 2001);"
                 "INSERT INTO tracks VALUES ('?/b.mp3', '   ', '', '', '', 120, '', 99.5, 5, 0, '', 'X - Song B.mp3',"
                 " NULL);"
                 // Unreadable rows: a NULL artist, a real `added`, a text BPM.
                 "INSERT INTO tracks VALUES ('?/c.mp3', 't', NULL, '', '', 1, '', 1, 1, 0, '', 'c.mp3', 0);"
                 "INSERT INTO tracks VALUES ('?/c.mp3', 't', '', '', '', 1, '', 1, 1.5, 0, '', 'c.mp3', 0);"
                 "INSERT INTO tracks VALUES ('?/c.mp3', 't', '', '', '', 'x', '', 1, 1, 0, '', 'c.mp3', 0);");
  const auto dump = load_dj_library(dir.path());
  EXPECT_TRUE(dump.found);
  EXPECT_EQ(dump.error, "");
  EXPECT_EQ(dump.db, dj_library_path(dir.path()).string());
  EXPECT_EQ(dump.schema, 7);
  EXPECT_EQ(dump.dead, 0u);
  ASSERT_EQ(dump.tracks.size(), 2u);
  const auto& a = dump.tracks[0];
  EXPECT_EQ(a.path, (dir.path() / "m/a.mp3").string());
  EXPECT_EQ(a.title, "Song A");
  // The column holds '  Padded  '; the spaces around it are trimmed.
  EXPECT_EQ(a.artist, "Padded");
  EXPECT_EQ(a.album, "Al");
  EXPECT_EQ(a.genre, "G");
  EXPECT_EQ(a.bpm, 128.5);
  EXPECT_EQ(a.key, "8A");
  // Stored as the integer 200 and read as a floating-point number; unlike text in bpm, an integer
  // does not make the row unreadable.
  EXPECT_EQ(a.duration, 200.0);
  EXPECT_EQ(a.added, 1700000000);
  EXPECT_TRUE(a.hidden);
  EXPECT_EQ(a.folder, "Crate");
  EXPECT_EQ(a.year, 2001);
  const auto& b = dump.tracks[1];
  EXPECT_EQ(b.title, "X - Song B.mp3") << "a blank title gives the file name";
  // The artist column is empty, so the name comes from the part of 'X - Song B.mp3' before the
  // dash.
  EXPECT_EQ(b.artist, "X");
  EXPECT_FALSE(b.hidden);
  // A NULL year reads as 0, whereas a NULL artist drops the whole row.
  EXPECT_EQ(b.year, 0);
}

TEST(DjReader, OlderDatabaseWithoutHiddenAndYearAndWithoutSettings) {
  TempFolder dir;
  make_songs(dir.path(), {"a.mp3"});
  make_dj_db(dir.path(), std::string(kOldTracksTable) +
                             "INSERT INTO tracks VALUES ('?/a.mp3', 'A', 'B', '', '', 0, '', 0, 0, '', 'a.mp3');");
  // The missing columns read as not hidden and year 0, and the missing settings table as two empty
  // folders. None of this is an error.
  const auto dump = load_dj_library(dir.path());
  EXPECT_TRUE(dump.found);
  EXPECT_EQ(dump.error, "");
  EXPECT_EQ(dump.root, "");
  EXPECT_EQ(dump.otf, "");
  ASSERT_EQ(dump.tracks.size(), 1u);
  EXPECT_FALSE(dump.tracks[0].hidden);
  EXPECT_EQ(dump.tracks[0].year, 0);
}

TEST(DjReader, MissingFilesAndFoldersAreDead) {
  TempFolder dir;
  make_songs(dir.path(), {"here.mp3"});
  // A directory with a song's name: the path exists but is not a file, so it counts as dead along
  // with gone1 and gone2.
  fs::create_directories(dir.path() / "m/folder.mp3");
  make_dj_db(dir.path(), std::string(kTracksTable) +
                             "INSERT INTO tracks VALUES ('?/gone1.mp3', 't', '', '', '', 0, '', 0, 0, 0, '', 'x', 0),"
                             " ('?/here.mp3', 't', '', '', '', 0, '', 0, 0, 0, '', 'x', 0),"
                             " ('?/gone2.mp3', 't', '', '', '', 0, '', 0, 0, 0, '', 'x', 0),"
                             " ('?/folder.mp3', 't', '', '', '', 0, '', 0, 0, 0, '', 'x', 0);");
  const auto dump = load_dj_library(dir.path());
  EXPECT_EQ(dump.dead, 3u);
  ASSERT_EQ(dump.tracks.size(), 1u);
  EXPECT_EQ(dump.tracks[0].path, (dir.path() / "m/here.mp3").string());
}

TEST(DjReader, FailuresAreReportedInTheListing) {
  TempFolder dir;
  {
    const auto dump = load_dj_library(dir.path() / "nowhere");
    EXPECT_FALSE(dump.found);
    EXPECT_EQ(dump.error, "Dravik library not found");
    // The path that was looked for is given even though nothing is there.
    EXPECT_EQ(dump.db, (dir.path() / "nowhere/com.dravik.dj/library.db").string());
  }
  {
    make_dj_db(dir.path() / "no_tracks", "PRAGMA user_version=3; CREATE TABLE other (x);");
    const auto dump = load_dj_library(dir.path() / "no_tracks");
    EXPECT_TRUE(dump.found);
    // The schema version is still reported when reading the tracks fails.
    EXPECT_EQ(dump.schema, 3);
    EXPECT_TRUE(dump.error.starts_with("no such table: tracks")) << dump.error;
    EXPECT_TRUE(dump.tracks.empty());
  }
  {
    make_dj_db(dir.path() / "no_filename",
               "CREATE TABLE tracks (path, title, artist, album, genre, bpm, mkey, duration, added, folder);");
    const auto dump = load_dj_library(dir.path() / "no_filename");
    EXPECT_TRUE(dump.found);
    EXPECT_EQ(dump.error,
              "no such column: filename in SELECT path,title,artist,album,genre,bpm,mkey,duration,added,0,folder,"
              "filename,0 FROM tracks at offset 70");
  }
  {
    // A link to nowhere is an entry, but SQLite cannot open it.
    const auto link = dj_library_path(dir.path() / "dangling");
    fs::create_directories(link.parent_path());
    fs::create_symlink(dir.path() / "nothing.db", link);
    const auto dump = load_dj_library(dir.path() / "dangling");
    // Not found, as with the missing folder above, but here the error is SQLite's own text
    // followed by the path.
    EXPECT_FALSE(dump.found);
    EXPECT_EQ(dump.error, "unable to open database file: " + link.string());
  }
  {
    write_file(dj_library_path(dir.path() / "not_db"), std::string(600, 'x'));
    const auto dump = load_dj_library(dir.path() / "not_db");
    EXPECT_TRUE(dump.found) << "a file that is no database opens, then fails to be read";
    EXPECT_EQ(dump.error.find("file is not a database"), 0u) << dump.error;
  }
}

// A hostile DJ database pins no thread and fills no memory: endless views
// stop at the time limit, an oversized setting reads as unset.
TEST(DjReader, EndlessViewsAndOversizedSettingsAreCut) {
  // The recursion has no end condition, so a query that has to walk all of n stops only when it is
  // interrupted.
  constexpr const char* kEndless = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n) ";
  struct Case {
    const char* what;
    std::string sql;
  };
  // The endless tracks name files under /none, so no row can become a track however many are read.
  // The endless settings have the keys k1, k2 and so on, so a search for 'root' finds no match and
  // no end. The oversized root is a slash and 70,000 letters.
  const Case cases[] = {
      {"endless tracks",
       std::string("CREATE TABLE settings (k, v); INSERT INTO settings VALUES ('root', '/music');"
                   "CREATE VIEW tracks AS ") +
           kEndless +
           "SELECT '/none/'||i AS path, 't' AS title, '' AS artist, '' AS album, '' AS genre, 0.0 AS bpm,"
           " '' AS mkey, 0.0 AS duration, 0 AS added, 0 AS hidden, '' AS folder, 'f' AS filename, 0 AS year FROM n;"},
      {"endless settings", std::string(kTracksTable) + "CREATE VIEW settings AS " + kEndless +
                               "SELECT 'k'||i AS k, '/music' AS v FROM n;"},
      {"oversized root", std::string(kTracksTable) +
                             "CREATE TABLE settings (k, v); INSERT INTO settings VALUES ('root', '/' || "
                             "printf('%.*c', 70000, 'x')), ('otf', '/otf');"},
  };
  for (const Case& c : cases) {
    TempFolder dir;
    make_dj_db(dir.path(), c.sql);
    // A limit of 200 ms keeps the endless cases short.
    const auto dump = load_dj_library(dir.path(), std::chrono::milliseconds(200));
    EXPECT_TRUE(dump.found) << c.what;
    // Only the endless tracks come with an ordinary settings table, so only there is root
    // readable. Comparing with a std::string compares the text, not the pointers.
    EXPECT_EQ(dump.root, c.what == std::string("endless tracks") ? "/music" : "") << c.what;
    EXPECT_TRUE(dump.tracks.empty()) << c.what;
    // A listing cut off at the limit says so rather than looking whole.
    if (c.what == std::string("endless tracks")) {
      EXPECT_EQ(dump.error, "interrupted");
    }
    if (c.what == std::string("oversized root")) {
      // One oversized value does not spoil the other setting in the same table.
      EXPECT_EQ(dump.otf, "/otf");
    }
  }
}

TEST(DjReader, RoamingFolderComesFromTheDataBase) {
  TempFolder dir;
  {
    // A relative XDG_DATA_HOME is not accepted as a base, and with no HOME to fall back on there
    // is no path to report, so db stays empty.
    EnvVar xdg("XDG_DATA_HOME", "relative");
    EnvVar home("HOME", nullptr);
    const auto dump = load_dj_library_roaming();
    EXPECT_EQ(dump.error, "unknown path");
    EXPECT_EQ(dump.db, "");
  }
  EnvVar xdg("XDG_DATA_HOME", dir.path().c_str());
  // No database was made in this folder; only the path that was looked for is compared.
  EXPECT_EQ(load_dj_library_roaming().db, dj_library_path(dir.path()).string());
}

// Names of any length are cut for the list as they are read, on a character
// boundary; the path, the key to the song, is kept whole.
TEST(DjReader, LongTextsAreCutAsTheyAreRead) {
  TempFolder dir;
  const std::string folder = std::string(200, 'f');
  make_songs(dir.path(), {"a.mp3"});
  // 10 KB of "é" (two bytes each) and of plain letters, a file name to fall back on.
  make_dj_db(dir.path(), std::string(kTracksTable) +
                             "INSERT INTO tracks VALUES ('?/a.mp3', '', replace(printf('%.5120c', 'x'), 'x', 'é'),"
                             " printf('%.10240c', 'b'), printf('%.10240c', 'g'), 1, printf('%.10240c', 'k'), 1, 1, 0,"
                             " printf('%.10240c', 'f'), printf('%.10240c', 'n'), 0);");
  const auto dump = load_dj_library(dir.path());
  ASSERT_EQ(dump.tracks.size(), 1u) << dump.error;
  const auto& row = dump.tracks[0];
  EXPECT_EQ(row.path, (dir.path() / "m/a.mp3").string());
  EXPECT_EQ(row.title, std::string(300, 'n'));  // the file name, cut
  std::string accents;
  // 150 characters of two bytes each make 300 bytes, so the limit counts bytes, not characters.
  for (int i = 0; i < 150; ++i) accents += "é";
  EXPECT_EQ(row.artist, accents);
  EXPECT_EQ(row.album, std::string(300, 'b'));
  EXPECT_EQ(row.genre, std::string(300, 'g'));
  EXPECT_EQ(row.key, std::string(300, 'k'));
  EXPECT_EQ(row.folder, std::string(300, 'f'));
}
