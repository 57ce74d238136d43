#include "ownlib/scan.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "ownlib/library_db.hpp"
#include "scan_helpers.hpp"
#include "support/make_audio.hpp"

namespace fs = std::filesystem;
using namespace velmo::ownlib;
using velmo::ownlib::testing::Library;
using velmo::test_support::make_audio;

namespace {

// Audio files need not be valid to be scanned: an unreadable one is stored
// with its name's title, which keeps these tests fast.
std::string scan(Library& lib) {
  start_own_scan(lib.own());
  return lib.wait_for_scan();
}

TEST(OwnScan, AddsKeepsChangesAndRemovesFiles) {
  Library lib;
  const auto& music = lib.music();
  music.write("a.mp3", "a");
  music.write("b.flac", "b");
  music.write("sub/Band - c.ogg", "c");
  music.write("cover.jpg");
  lib.add_root(music.str());

  const auto before = std::chrono::system_clock::now();
  EXPECT_EQ(scan(lib), "3 songs - 3 new, 0 changed, 0 gone");
  auto tracks = lib.tracks();
  ASSERT_EQ(tracks.size(), 3u);
  const int64_t added = tracks.begin()->second.added;
  EXPECT_GE(added, std::chrono::floor<std::chrono::seconds>(before.time_since_epoch()).count());
  for (const auto& [path, t] : tracks) EXPECT_EQ(t.added, added) << path;
  EXPECT_EQ(tracks[music.str() + "/sub/Band - c.ogg"].title, "c");
  EXPECT_EQ(lib.own().progress().done, 3u);
  EXPECT_EQ(lib.own().progress().total, 3u);

  // Unchanged files are not read again: a title changed behind the scan's
  // back stays.
  lib.exec("UPDATE tracks SET title='kept', added=5");
  EXPECT_EQ(scan(lib), "3 songs - 0 new, 0 changed, 0 gone");
  EXPECT_EQ(lib.tracks()[music.str() + "/a.mp3"].title, "kept");

  // A new size is a change: the row is read again and keeps its `added`.
  music.write("a.mp3", "longer");
  EXPECT_EQ(scan(lib), "3 songs - 0 new, 1 changed, 0 gone");
  tracks = lib.tracks();
  EXPECT_EQ(tracks[music.str() + "/a.mp3"].title, "a");
  EXPECT_EQ(tracks[music.str() + "/a.mp3"].added, 5);

  // So is a new modification time alone.
  const auto b = music.path() / "b.flac";
  fs::last_write_time(b, fs::last_write_time(b) - std::chrono::hours(24));
  EXPECT_EQ(scan(lib), "3 songs - 0 new, 1 changed, 0 gone");

  fs::remove(b);
  EXPECT_EQ(scan(lib), "2 songs - 0 new, 0 changed, 1 gone");
  EXPECT_FALSE(lib.tracks().contains(b.string()));
}

TEST(OwnScan, WithoutRootsEveryRowGoes) {
  Library lib;
  lib.add_track("/elsewhere/a.mp3");
  lib.add_track("/elsewhere/b.mp3");
  EXPECT_EQ(scan(lib), "0 songs - 0 new, 0 changed, 2 gone");
  EXPECT_TRUE(lib.tracks().empty());
}

// A row whose deletion fails is still listed, so it is not counted gone; the
// next scan deletes it.
TEST(OwnScan, ARowThatCannotBeDeletedIsNotCountedGone) {
  Library lib;
  lib.add_track("/elsewhere/a.mp3");
  lib.add_track("/elsewhere/kept.mp3");
  lib.exec("CREATE TRIGGER keep BEFORE DELETE ON tracks WHEN OLD.path LIKE '%kept%'"
           " BEGIN SELECT RAISE(ABORT, 'kept'); END;");
  EXPECT_EQ(scan(lib), "0 songs - 0 new, 0 changed, 1 gone");
  EXPECT_TRUE(lib.tracks().contains("/elsewhere/kept.mp3"));
  lib.exec("DROP TRIGGER keep");
  EXPECT_EQ(scan(lib), "0 songs - 0 new, 0 changed, 1 gone");
  EXPECT_TRUE(lib.tracks().empty());
}

// An unmounted disk leaves an empty mount point or no folder at all: neither
// tells anything about the songs, so their rows and dates stay. A root that
// holds files, none of them songs, has lost its songs.
TEST(OwnScan, EmptyAndUnreachableRootsKeepTheirRowsButARootWithOtherFilesDoesNot) {
  Library lib;
  const auto mount_point = lib.music().path() / "mount";
  const auto other_files = lib.music().path() / "other";
  fs::create_directory(mount_point);
  lib.music().write("other/cover.jpg", "x");
  const auto unmounted = lib.music().str() + "/unmounted";
  const auto unused = lib.music().path() / "unused";
  fs::create_directory(unused);
  for (const auto& root : {mount_point.string(), other_files.string(), unmounted + "/", unused.string()})
    lib.add_root(root);
  lib.add_track(mount_point.string() + "/kept.mp3");
  lib.add_track(mount_point.string() + "/deep/kept.mp3");
  lib.add_track(other_files.string() + "/gone.mp3");
  lib.add_track(unmounted + "/kept.mp3");
  lib.add_track(unmounted + "2/outside.mp3");
  EXPECT_EQ(scan(lib), "0 songs - 0 new, 0 changed, 2 gone - 1 folders empty, rows kept - 1 folders could not be "
                      "opened, rows kept: " + unmounted + "/");
  const auto tracks = lib.tracks();
  EXPECT_EQ(tracks.size(), 3u);
  for (const auto& kept :
       {mount_point.string() + "/kept.mp3", mount_point.string() + "/deep/kept.mp3", unmounted + "/kept.mp3"})
    EXPECT_TRUE(tracks.contains(kept)) << kept;
}

// Names that are not valid UTF-8 (a Latin-1 "é") cannot be stored or listed:
// the summary names them instead of counting songs that never show, and the
// other songs of the folder are taken as usual.
TEST(OwnScan, NamesThatAreNotTextAreNamedInTheSummary) {
  Library lib;
  const auto& music = lib.music();
  music.write("Caf\xe9.mp3", "a");
  music.write("Caf\xe9/song.mp3", "b");
  music.write("Cafe.mp3", "c");
  lib.add_root(music.str());
  const std::string shown = music.str() + "/Caf\xef\xbf\xbd";
  EXPECT_EQ(scan(lib), "1 songs - 1 new, 0 changed, 0 gone - 2 files left out, their names are not valid text: " +
                           shown + "/song.mp3, " + shown + ".mp3");
  const auto tracks = lib.tracks();
  ASSERT_EQ(tracks.size(), 1u);
  EXPECT_TRUE(tracks.contains(music.str() + "/Cafe.mp3"));

  // A root stored as text with U+FFFD names no folder: it is named too.
  for (int i = 0; i < 3; ++i) music.write("more/Caf\xe9 " + std::to_string(i) + ".mp3");
  lib.add_root(shown);
  EXPECT_EQ(scan(lib), "1 songs - 0 new, 0 changed, 0 gone - 1 folders could not be opened, rows kept: " + shown +
                           " - 5 files left out, their names are not valid text: " + shown + "/song.mp3, " + shown +
                           ".mp3, " + music.str() + "/more/Caf\xef\xbf\xbd 0.mp3 and 2 more");
}

TEST(OwnScan, SongsTheWalkLimitLeftOutAreKept) {
  Library lib;
  const auto& music = lib.music();
  const std::string one = music.str() + "/one";
  const std::string two = music.str() + "/two";
  music.write("one/a/1.mp3");
  music.write("one/a/2.mp3");
  music.write("one/b/3.mp3");
  music.write("two/4.mp3");
  lib.add_root(one);
  lib.add_root(two);
  EXPECT_EQ(scan(lib), "4 songs - 4 new, 0 changed, 0 gone");
  lib.add_track(one + "/deleted.mp3");

  // With a limit of 1 the walk fills its list in "one/a": the rest of
  // "one/a", "one/b" and the whole second root are left out, and their songs
  // stay. The root's own listing was read whole, so its deleted file still goes.
  ScanProgress progress;
  EXPECT_EQ(*scan_own_library(lib.own().db(), {one, two}, progress, 1),
            "1 songs - 0 new, 0 changed, 1 gone - limit of 1 files reached, 3 folders not read");
  const auto tracks = lib.tracks();
  EXPECT_EQ(tracks.size(), 4u);
  EXPECT_TRUE(tracks.contains(one + "/b/3.mp3"));
  EXPECT_TRUE(tracks.contains(two + "/4.mp3"));
  EXPECT_FALSE(tracks.contains(one + "/deleted.mp3"));
}

TEST(OwnScan, AWriteThatFailsIsNotCountedAndIsTriedAgain) {
  Library lib;
  const auto& music = lib.music();
  music.write("a.mp3", "a");
  music.write("refused.mp3", "r");
  lib.add_root(music.str());
  const std::string refuse =
      "CREATE TRIGGER refuse BEFORE INSERT ON tracks WHEN NEW.path LIKE '%refused%'"
      " BEGIN SELECT RAISE(ABORT, 'refused'); END;";

  lib.exec(refuse);
  EXPECT_EQ(scan(lib), "2 songs - 1 new, 0 changed, 0 gone, 1 failed");
  EXPECT_EQ(lib.tracks().size(), 1u);
  lib.exec("DROP TRIGGER refuse");
  EXPECT_EQ(scan(lib), "2 songs - 1 new, 0 changed, 0 gone");

  // A changed file whose write fails keeps its old row and is read again.
  music.write("refused.mp3", "longer");
  lib.exec(refuse);
  EXPECT_EQ(scan(lib), "2 songs - 0 new, 0 changed, 0 gone, 1 failed");
  lib.exec("DROP TRIGGER refuse");
  EXPECT_EQ(scan(lib), "2 songs - 0 new, 1 changed, 0 gone");
}

TEST(OwnScan, RootsThatCannotBeReadAreNotTakenForNoRoots) {
  Library lib;
  lib.add_track("/m/a.mp3");
  // A roots "table" whose reading fails after the file opened fine.
  lib.exec("CREATE TABLE other (path TEXT); DROP TABLE roots; CREATE VIEW roots AS SELECT path FROM other;"
           " DROP TABLE other;");
  start_own_scan(lib.own());
  EXPECT_FALSE(lib.own().progress().running);
  EXPECT_EQ(lib.own().progress().last(), "scan failed: no such table: main.other");
  EXPECT_EQ(lib.tracks().size(), 1u);
}

TEST(OwnScan, ADatabaseThatCannotBeOpenedEndsTheScanAfterTheWalk) {
  Library lib;
  lib.music().write("a.mp3");
  lib.music().write("b.mp3");
  const std::vector<std::string> roots = {lib.music().str()};
  const auto blocked = lib.music().path() / "blocked";
  fs::create_directories(blocked / "library.db");
  ScanProgress progress;
  const auto result = scan_own_library(blocked / "library.db", roots, progress);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), "unable to open database file");
  EXPECT_EQ(progress.total, 2u);
  EXPECT_EQ(progress.done, 0u);
}

TEST(OwnScan, CountsEveryCollectedPath) {
  Library lib;
  // A root inside another root lists its files twice, and a file whose
  // metadata cannot be read is counted but neither stored nor removed.
  lib.music().write("inner/a.mp3");
  fs::create_symlink(lib.music().path() / "missing", lib.music().path() / "broken.mp3");
  lib.add_root(lib.music().str());
  lib.add_root(lib.music().str() + "/inner");
  lib.add_track(lib.music().str() + "/broken.mp3", "stays");
  EXPECT_EQ(scan(lib), "3 songs - 2 new, 0 changed, 0 gone");
  EXPECT_EQ(lib.own().progress().done, 3u);
  EXPECT_EQ(lib.tracks()[lib.music().str() + "/broken.mp3"].title, "stays");
}

TEST(OwnScan, ManyFilesGoInBatchesAndAllCount) {
  Library lib;
  for (int i = 0; i < 450; ++i) lib.music().write("f" + std::to_string(i) + ".mp3", "x");
  lib.add_root(lib.music().str());
  EXPECT_EQ(scan(lib), "450 songs - 450 new, 0 changed, 0 gone");
  EXPECT_EQ(lib.own().progress().done, 450u);
  EXPECT_EQ(lib.tracks().size(), 450u);
}

TEST(OwnScan, TheMigrationMakesEveryFileChanged) {
  Library lib;
  lib.music().write("a.mp3");
  lib.music().write("b.mp3");
  lib.add_root(lib.music().str());
  scan(lib);
  lib.exec("PRAGMA user_version=1");
  EXPECT_EQ(scan(lib), "2 songs - 0 new, 2 changed, 0 gone");
}

TEST(OwnScan, NotFiniteTempoIsStoredAsZero) {
  Library lib;
  ASSERT_TRUE(make_audio(lib.music().path() / "nan.ogg", 0.5, {"BPM=nan"}));
  ASSERT_TRUE(make_audio(lib.music().path() / "inf.flac", 0.5, {"BPM=inf"}));
  lib.add_root(lib.music().str());
  EXPECT_EQ(scan(lib), "2 songs - 2 new, 0 changed, 0 gone");
  const auto tracks = lib.tracks();
  ASSERT_EQ(tracks.size(), 2u);
  for (const auto& [path, t] : tracks) EXPECT_EQ(t.bpm, 0) << path;
  // Stored once, so the next scan leaves them alone.
  EXPECT_EQ(scan(lib), "2 songs - 0 new, 0 changed, 0 gone");
}

// Most taggers write an MP3's tempo only as the whole-number TBPM frame.
TEST(OwnScan, AnMp3WithOnlyAWholeNumberTempoIsListedWithIt) {
  Library lib;
  ASSERT_TRUE(make_audio(lib.music().path() / "tbpm.mp3", 0.5, {"title=Beat", "TBPM=124"}));
  lib.add_root(lib.music().str());
  EXPECT_EQ(scan(lib), "1 songs - 1 new, 0 changed, 0 gone");
  const auto listed = read_own_tracks(lib.own().db());
  ASSERT_EQ(listed.rows.size(), 1u);
  EXPECT_EQ(listed.rows[0].title, "Beat");
  EXPECT_DOUBLE_EQ(listed.rows[0].bpm, 124);
}

TEST(OwnScan, StartsOnlyOneScanAtATime) {
  Library lib;
  lib.music().write("a.mp3");
  lib.add_root(lib.music().str());
  std::vector<std::function<void()>> started;
  const velmo::ThreadStarter hold = [&](std::function<void()> body) {
    started.push_back(std::move(body));
    return velmo::Status{};
  };
  start_own_scan(lib.own(), hold);
  start_own_scan(lib.own(), hold);
  ASSERT_EQ(started.size(), 1u);
  EXPECT_TRUE(lib.own().progress().running);
  started[0]();
  EXPECT_FALSE(lib.own().progress().running);
  EXPECT_EQ(lib.own().progress().last(), "1 songs - 1 new, 0 changed, 0 gone");
}

TEST(OwnScan, AThreadThatCannotStartLeavesNoScanRunning) {
  Library lib;
  const velmo::ThreadStarter refuse = [](std::function<void()>) -> velmo::Status {
    return velmo::fail("Resource temporarily unavailable (os error 11)");
  };
  start_own_scan(lib.own(), refuse);
  EXPECT_FALSE(lib.own().progress().running);
  EXPECT_EQ(lib.own().progress().last(), "scan failed: Resource temporarily unavailable (os error 11)");
  // The next request starts normally.
  EXPECT_EQ(scan(lib), "0 songs - 0 new, 0 changed, 0 gone");
}

}  // namespace
