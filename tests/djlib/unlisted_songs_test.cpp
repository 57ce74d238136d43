/*
 * Covers the finding of songs that lie in the DJ folders but are not among the known paths.
 * walk_dj_folder collects audio files below a folder, UnlistedSongs keeps that list as an index
 * for a while, and rows() turns it into Rows, leaving out known paths and files written a moment
 * ago. Each row comes from a reader that runs again only when the file's last write time changes.
 * The current time is passed in as a number and make_song sets the files' times, so no test has to
 * wait. lib_dirty is shared by the whole process, so a test that sets it has to clear it again.
 */
#include "djlib/unlisted_songs.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>

#include "support/make_audio.hpp"
#include "support/temp_folder.hpp"
#include "util/text.hpp"

namespace fs = std::filesystem;
using namespace velmo::djlib;
using velmo::records::Row;
using velmo::test_support::TempFolder;
using velmo::test_support::write_file;

namespace {

constexpr int64_t kPast = 1'600'000'000;
// Files made with the default time are 1000 seconds old at this moment, well past the ten seconds
// a fresh file has to wait.
constexpr int64_t kNow = kPast + 1000;

void make_song(const fs::path& file, int64_t mtime = kPast) {
  write_file(file, "");
  // Set after the write, which would otherwise stamp the present time. Both the access and the
  // modification time are given, in whole seconds.
  const timespec times[2] = {{mtime, 0}, {mtime, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
}

std::vector<std::string> paths_of(const std::vector<Row>& rows) {
  std::vector<std::string> paths;
  for (const auto& row : rows) paths.push_back(row.path.str());
  return paths;
}

// Counts the files read, and reads them as the listing does.
struct CountingSongs {
  int reads = 0;
  // The reader holds a pointer to this object, so an instance has to stay where it was made: a
  // copy would go on counting in the first one.
  UnlistedSongs songs{[this](const fs::path& p, const std::string& text, int64_t mtime) {
    ++reads;
    return read_unlisted_row(p, text, mtime);
  }};
};

}  // namespace

TEST(UnlistedSongs, AudioExtensions) {
  // Case is ignored and the last extension decides, so "x.y.mp3" counts.
  for (const char* name : {"a.mp3", "a.WAV", "a.ogg", "a.oga", "a.m4a", "a.aac", "a.wma", "a.aif", "a.mp4", "a.Flac",
                           "a.opus", "a.aiff", "a.alac", "x.y.mp3"})
    EXPECT_TRUE(is_dj_audio_file(name)) << name;
  // ".mp3" is a hidden file's name without an extension, "mp3" has no dot, and in "a.mp3.part" the
  // last extension is "part".
  for (const char* name : {"a.webm", "a.txt", ".mp3", "mp3", "a.mp3.part", "a.", "/m/.."})
    EXPECT_FALSE(is_dj_audio_file(name)) << name;
}

TEST(UnlistedSongs, UntaggedFilesTakeTitleAndArtistFromTheirName) {
  TempFolder dir;
  const auto file = dir.path() / "Crate" / "Artist A - Song B.mp3";
  make_song(file);
  const auto row = read_unlisted_row(file, file.string(), kPast);
  EXPECT_EQ(row.title, "Song B");
  EXPECT_EQ(row.artist, "Artist A");
  EXPECT_EQ(row.folder, "Crate");
  EXPECT_EQ(row.added, kPast);
  // The file is empty, so there is no audio to take a length from.
  EXPECT_EQ(row.duration, 0);
  // No such file was made: a file that cannot be opened still gets a row. Without " - " in the
  // name the whole stem is the title and the artist stays empty.
  const auto intro = read_unlisted_row(dir.path() / "Intro.mp3", "/x/Intro.mp3", 0);
  EXPECT_EQ(intro.title, "Intro");
  EXPECT_EQ(intro.artist, "");
}

TEST(UnlistedSongs, TaggedFileGivesItsTrimmedTagsAndLength) {
  TempFolder dir;
  const auto file = dir.path() / "Other - Name.mp3";
  // The file name alone would give "Other" and "Name", so the values below can only come from the
  // tags.
  ASSERT_TRUE(velmo::test_support::make_audio(file, 1, {"title= Tag Title ", "artist=Tag Artist", "album=Al",
                                                         "genre=Gen"}));
  const auto row = read_unlisted_row(file, file.string(), kPast);
  EXPECT_EQ(row.title, "Tag Title");
  EXPECT_EQ(row.artist, "Tag Artist");
  EXPECT_EQ(row.album, "Al");
  EXPECT_EQ(row.genre, "Gen");
  EXPECT_NEAR(row.duration, 1.0, 0.1);
}

TEST(UnlistedSongs, WalkSkipsDuplicatesFoldersAndStopsBelowTwelveLevels) {
  TempFolder dir;
  fs::path deep = dir.path() / "root";
  // Each level adds a folder inside the last one with a song in it, so level13.mp3 lies thirteen
  // folders below root, one deeper than the walk goes.
  for (int level = 1; level <= 13; ++level) {
    deep /= "d" + std::to_string(level);
    make_song(deep / ("level" + std::to_string(level) + ".mp3"));
  }
  make_song(dir.path() / "root/_Duplicates/dup.mp3");
  make_song(dir.path() / "root/video.webm");
  make_song(dir.path() / "root/Same.mp3");
  // The set holds lower-cased paths, so Same.mp3 counts as seen already although the case differs
  // on disk.
  std::unordered_set<std::string> seen{velmo::lower_case((dir.path() / "root/same.MP3").string())};
  std::vector<fs::path> list;
  walk_dj_folder(dir.path() / "root", seen, list);
  std::vector<std::string> names;
  for (const auto& path : list) names.push_back(path.filename().string());
  // A folder is read in no fixed order, so both lists are sorted. They are sorted as text, which
  // puts level10 before level2.
  std::ranges::sort(names);
  std::vector<std::string> expected;
  for (int level = 1; level <= 12; ++level) expected.push_back("level" + std::to_string(level) + ".mp3");
  std::ranges::sort(expected);
  EXPECT_EQ(names, expected);
}

// Links back up the walk's own path are never entered; a link to a folder
// beside it is, once.
TEST(UnlistedSongs, LinkLoopsListEachSongOnce) {
  struct Case {
    const char* what;
    std::vector<std::pair<const char*, const char*>> links;  // link inside root -> target relative to root
    size_t songs;
  };
  // Every root holds top.mp3 and sub/inner.mp3. Links upwards add nothing to these two, while
  // "other" leads to sub and lists inner.mp3 a second time under its own path, which makes three.
  const Case cases[] = {
      {"a link to the folder itself", {{"self", "."}}, 2},
      {"two links up", {{"a", "."}, {"sub/b", ".."}}, 2},
      {"five links up", {{"a", "."}, {"b", "."}, {"sub/c", ".."}, {"sub/d", ".."}, {"sub/e", "."}}, 2},
      {"a link to a folder beside", {{"other", "sub"}}, 3},
  };
  for (const Case& c : cases) {
    TempFolder dir;
    const fs::path root = dir.path() / "root";
    make_song(root / "top.mp3");
    make_song(root / "sub/inner.mp3");
    // The system resolves a relative target from the folder that holds the link: "sub/b" to ".."
    // leads to root, and "sub/e" to "." leads to sub itself.
    for (const auto& [link, target] : c.links) fs::create_directory_symlink(target, root / link);
    std::unordered_set<std::string> seen;
    std::vector<fs::path> list;
    walk_dj_folder(root, seen, list);
    EXPECT_EQ(list.size(), c.songs) << c.what;
  }
}

TEST(UnlistedSongs, OtfInsideRootIsIndexedOnceOtfFirst) {
  TempFolder dir;
  const auto root = dir.path() / "root";
  const auto otf = root / "otf";
  make_song(root / "a.mp3");
  make_song(otf / "b.mp3");
  UnlistedSongs songs;
  // The blanks around the root are trimmed away. The otf folder is walked first, so b.mp3 leads
  // the list and is not added again when the walk of root reaches it.
  const auto rows = songs.rows(" " + root.string() + " ", otf.string(), {}, kNow);
  EXPECT_EQ(paths_of(rows), (std::vector<std::string>{(otf / "b.mp3").string(), (root / "a.mp3").string()}));
}

TEST(UnlistedSongs, KnownPathsInAnyCaseAreLeftOut) {
  TempFolder dir;
  make_song(dir.path() / "ÄB.mp3");
  make_song(dir.path() / "c.mp3");
  UnlistedSongs songs;
  velmo::CaselessTextSet known;
  const auto listed = (dir.path() / "äb.MP3").string();
  known.insert(listed);
  const auto rows = songs.rows(dir.path().string(), "", known, kNow);
  EXPECT_EQ(paths_of(rows), std::vector<std::string>{(dir.path() / "c.mp3").string()});
}

TEST(UnlistedSongs, IndexIsRebuiltAfterFortyFiveSecondsOrWhenDirty) {
  TempFolder dir;
  // Start from a cleared flag, so that age alone decides about the first rebuilds.
  lib_dirty = false;
  UnlistedSongs songs;
  const auto root = dir.path().string();
  make_song(dir.path() / "a.mp3");
  EXPECT_EQ(songs.refresh_index(root, "", kNow).size(), 1u);
  make_song(dir.path() / "b.mp3");
  EXPECT_EQ(songs.refresh_index(root, "", kNow + 45).size(), 1u) << "45 s is not older than the limit";
  // The folders asked for are not compared with those the index was built from, so changed
  // settings show only after the next rebuild.
  EXPECT_EQ(songs.refresh_index("", "", kNow + 45).size(), 1u) << "other settings reuse the list";
  // This rebuild starts the 45 seconds anew, so the call one second later can rebuild only because
  // of the flag.
  EXPECT_EQ(songs.refresh_index(root, "", kNow + 46).size(), 2u);
  make_song(dir.path() / "c.mp3");
  lib_dirty = true;
  EXPECT_EQ(songs.refresh_index(root, "", kNow + 47).size(), 3u);
  EXPECT_FALSE(lib_dirty);
  // A rebuild for age leaves the flag for the next call.
  lib_dirty = true;
  // The last rebuild was at kNow + 47, so 153 seconds have passed and age is reason enough. Both
  // folders are empty now, which gives an empty index.
  EXPECT_EQ(songs.refresh_index("", "", kNow + 200).size(), 0u);
  EXPECT_TRUE(lib_dirty);
  lib_dirty = false;
}

TEST(UnlistedSongs, FreshFilesWaitTenSeconds) {
  TempFolder dir;
  // 9 seconds old at kNow and exactly 10 one second later, which is already enough to be listed.
  make_song(dir.path() / "new.mp3", kNow - 9);
  UnlistedSongs songs;
  EXPECT_TRUE(songs.rows(dir.path().string(), "", {}, kNow).empty());
  EXPECT_EQ(songs.rows(dir.path().string(), "", {}, kNow + 1).size(), 1u);
}

TEST(UnlistedSongs, RowsAreReadOncePerLastWriteTime) {
  TempFolder dir;
  const auto file = dir.path() / "A - B.mp3";
  make_song(file);
  CountingSongs counting;
  EXPECT_EQ(counting.songs.rows(dir.path().string(), "", {}, kNow).size(), 1u);
  EXPECT_EQ(counting.songs.rows(dir.path().string(), "", {}, kNow).size(), 1u);
  EXPECT_EQ(counting.reads, 1);
  // Same path and same kNow, only the last write time moves: that alone makes the row be read
  // again and changes its added time.
  make_song(file, kPast + 1);
  const auto rows = counting.songs.rows(dir.path().string(), "", {}, kNow);
  EXPECT_EQ(counting.reads, 2);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].added, kPast + 1);
}

TEST(UnlistedSongs, AtMostFiveThousandBeforeTheFreshnessSkip) {
  TempFolder dir;
  for (int i = 0; i < 6000; ++i) make_song(dir.path() / (std::to_string(i) + ".mp3"));
  CountingSongs counting;
  // A copy, so its entries stay usable below whatever later calls do to the index. It holds all
  // 6000 files: the cut to 5000 is made by rows() and not by the walk.
  const auto index = counting.songs.refresh_index(dir.path().string(), "", kNow);
  ASSERT_EQ(index.size(), 6000u);
  auto rows = counting.songs.rows(dir.path().string(), "", {}, kNow);
  ASSERT_EQ(rows.size(), 5000u);
  for (size_t i = 0; i < rows.size(); ++i) ASSERT_EQ(rows[i].path, index[i].string());
  // The first file in index order turns fresh: the cut stays at the first
  // 5000, so one fewer row comes.
  make_song(index[0], kNow);
  // The fresh file still uses up one of the 5000 places. Skipping it before the cut would let the
  // next file move up and give 5000 again.
  EXPECT_EQ(counting.songs.rows(dir.path().string(), "", {}, kNow).size(), 4999u);
}
