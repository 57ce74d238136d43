/*
 * Builds small folder trees on disk and compares the list a walk returns with the exact paths and
 * order expected. The walk appends to the caller's list, so entries already in it count toward the
 * limit, and its return value says whether the limit left something out. collect_audio_files gives
 * paths as valid text, while collect_audio_paths keeps the raw bytes, takes a limit of its own and
 * can name the folders that were cut. Most tests go through the collect helper, which starts from
 * an empty list.
 */
#include "ownlib/collect.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "support/temp_folder.hpp"

namespace fs = std::filesystem;
using velmo::ownlib::collect_audio_files;
using velmo::ownlib::is_audio_file;
using velmo::test_support::TempFolder;

namespace {

// Drops the flag that tells of a reached limit; tests about the limit call the walk directly.
std::vector<std::string> collect(const std::string& folder) {
  std::vector<std::string> list;
  collect_audio_files(folder, list);
  return list;
}

TEST(IsAudioFile, JudgesTheLastComponentOnly) {
  struct Case {
    const char* path;
    bool audio;
  };
  // A trailing "/" or "/." does not hide the component before it, and ".mp3" counts as a bare name
  // without an extension. ".hidden.mp3" is an audio file here although the walk skips it: hiding
  // is a rule of the walk, not of this check.
  const Case cases[] = {
      {"/m/song.mp3", true},        {"song.MP3", true},          {"song.Mp3", true},
      {"a.wav", true},              {"a.ogg", true},             {"a.m4a", true},
      {"a.aac", true},              {"a.flac", true},            {"a.opus", true},
      {"a.webm", true},             {".hidden.mp3", true},       {"/m/song.mp3/", true},
      {"/m/song.mp3/.", true},      {"song.mp3.part", false},    {"song.", false},
      {"song.mp4", false},          {"song", false},             {".mp3", false},
      {"/m.mp3/song", false},       {"..", false},               {"/", false},
      {"", false},                  {"a.\xffmp3", false},        {"a.mp\xc3", false},
  };
  for (const Case& c : cases) EXPECT_EQ(is_audio_file(c.path), c.audio) << c.path;
}

TEST(CollectAudioFiles, SortsByNameWithoutCaseFoldersInPlace) {
  TempFolder dir;
  dir.write("b.mp3");
  dir.write("A.flac");
  dir.write("c/x.wav");
  dir.write("D.MP3");
  dir.write("cover.jpg");
  const std::string root = dir.str();
  // The folder "c" takes its place among the files by its own name, so its song stands between
  // b.mp3 and D.MP3 rather than in a group of folders.
  EXPECT_EQ(collect(root), (std::vector<std::string>{root + "/A.flac", root + "/b.mp3", root + "/c/x.wav",
                                                     root + "/D.MP3"}));
}

TEST(CollectAudioFiles, SortsNonAsciiNamesByTheirLowerCase) {
  TempFolder dir;
  dir.write("Éa.mp3");
  dir.write("éb.mp3");
  dir.write("z.mp3");
  const std::string root = dir.str();
  // In lower case the names are "z", "éa" and "éb"; é lies beyond ASCII, so both accented names
  // follow z.
  EXPECT_EQ(collect(root), (std::vector<std::string>{root + "/z.mp3", root + "/Éa.mp3", root + "/éb.mp3"}));
}

TEST(CollectAudioFiles, SkipsHiddenAndDuplicateFoldersBelowTheRootOnly) {
  TempFolder dir;
  for (const char* skipped : {".git/a.mp3", "_Duplicates/a.mp3", "__MACOSX/a.mp3", ".hidden.mp3", ".mp3"})
    dir.write(skipped);
  // These two names merely resemble skipped ones, which shows that the whole name must match, not
  // a part of it.
  dir.write("_duplicates2/a.mp3");
  dir.write("macosx/a.mp3");
  const std::string root = dir.str();
  EXPECT_EQ(collect(root), (std::vector<std::string>{root + "/_duplicates2/a.mp3", root + "/macosx/a.mp3"}));

  // The caller's own folder is read whatever its name.
  dir.write(".music/x.mp3");
  dir.write("_duplicates/y.mp3");
  EXPECT_EQ(collect(root + "/.music"), std::vector<std::string>{root + "/.music/x.mp3"});
  EXPECT_EQ(collect(root + "/_duplicates"), std::vector<std::string>{root + "/_duplicates/y.mp3"});
}

TEST(CollectAudioFiles, ReadsTwelveLevelsBelowTheFolder) {
  TempFolder dir;
  std::string rel;
  // Each round adds one level, so there is one song at every depth from 1 to 13; the song at depth
  // 13 is the one that must be missing.
  for (int depth = 1; depth <= 13; ++depth) {
    rel += "d" + std::to_string(depth) + "/";
    dir.write(rel + "song.mp3");
  }
  const auto list = collect(dir.str());
  // In each folder the subfolder "d..." sorts before "song.mp3" and is walked first, so songs are
  // added on the way back up, beginning with depth 12.
  ASSERT_EQ(list.size(), 12u);
  // Depth first: the deepest file read comes first.
  EXPECT_TRUE(list.front().ends_with("/d12/song.mp3"));
}

TEST(CollectAudioFiles, TheCollectionLimitCountsEveryPathInTheList) {
  TempFolder dir;
  dir.write("a/1.mp3");
  dir.write("a/2.mp3");
  dir.write("b/3.mp3");
  dir.write("c.mp3");
  const std::string root = dir.str();

  // One below the limit: one more file goes in, wherever it stands, and the
  // walk says it left the rest out.
  std::vector<std::string> below(velmo::ownlib::kCollectLimit - 1, "x");
  EXPECT_TRUE(collect_audio_files(root, below));
  // Looks at the tail alone: the filler entries must still be in front, and the single free place
  // goes to the first song in walk order.
  EXPECT_EQ(std::vector<std::string>(below.begin() + velmo::ownlib::kCollectLimit - 1, below.end()),
            std::vector<std::string>{root + "/a/1.mp3"});

  // At the limit no folder is entered, not even the caller's.
  std::vector<std::string> at_limit(velmo::ownlib::kCollectLimit, "x");
  EXPECT_TRUE(collect_audio_files(root, at_limit));
  EXPECT_EQ(at_limit.size(), velmo::ownlib::kCollectLimit);

  // With an empty list all four songs fit, so the walk must report that nothing was left out.
  std::vector<std::string> room;
  EXPECT_FALSE(collect_audio_files(root, room));
  EXPECT_EQ(room.size(), 4u);
}

// One folder of many files is cut at the limit as a tree of folders is.
TEST(CollectAudioFiles, OneFolderOfManyFilesIsCutAtTheLimitToo) {
  TempFolder dir;
  for (int i = 0; i < 6; ++i) dir.write("flat/" + std::to_string(i) + ".mp3");
  dir.write("next/x.mp3");
  const std::string root = dir.str();
  std::vector<std::string> paths;
  // The third argument replaces the default limit. Files 0 to 3 fill the four places, 4 and 5 are
  // dropped, and "next" adds nothing.
  EXPECT_TRUE(velmo::ownlib::collect_audio_paths(root, paths, 4));
  EXPECT_EQ(paths, (std::vector<std::string>{root + "/flat/0.mp3", root + "/flat/1.mp3", root + "/flat/2.mp3",
                                             root + "/flat/3.mp3"}));
}

TEST(CollectAudioFiles, JoinsWithOneSlashAndKeepsTheCallersText) {
  TempFolder dir;
  dir.write("sub/a.mp3");
  const std::string root = dir.str();
  EXPECT_EQ(collect(root + "/"), std::vector<std::string>{root + "/sub/a.mp3"});
  // The root is used as a plain prefix: neither the double slash nor the ".." is resolved, so
  // callers can match results against the text they passed in.
  EXPECT_EQ(collect(root + "//sub/../sub"), std::vector<std::string>{root + "//sub/../sub/a.mp3"});
}

TEST(CollectAudioFiles, FollowsLinksToFoldersAndListsBrokenLinksAsFiles) {
  TempFolder dir;
  dir.write("real/a.mp3");
  fs::create_directory_symlink(dir.path() / "real", dir.path() / "link");
  // The target does not exist, so nothing shows whether it is a folder; the link is listed by its
  // own name. The song in "real" appears twice, since a folder reached by two separate routes is
  // not a loop.
  fs::create_symlink(dir.path() / "missing.mp3", dir.path() / "broken.mp3");
  EXPECT_EQ(collect(dir.str()),
            (std::vector<std::string>{dir.str() + "/broken.mp3", dir.str() + "/link/a.mp3", dir.str() + "/real/a.mp3"}));
}

TEST(CollectAudioFiles, NeverEntersAFolderOnItsOwnPath) {
  TempFolder dir;
  dir.write("a.mp3");
  dir.write("sub/b.mp3");
  // Both links lead back to a folder the walk is already inside: "self" to sub, and "up" to the
  // root, because a relative target is resolved from the folder that holds the link. Following
  // either would never end.
  fs::create_directory_symlink(dir.path() / "sub", dir.path() / "sub" / "self");
  fs::create_directory_symlink("..", dir.path() / "sub" / "up");
  EXPECT_EQ(collect(dir.str()), (std::vector<std::string>{dir.str() + "/a.mp3", dir.str() + "/sub/b.mp3"}));
}

TEST(CollectAudioFiles, TheOpenFolderSeenThroughDevFdIsNotWalkedAgain) {
  if (!fs::exists("/dev/fd")) GTEST_SKIP() << "no /dev/fd";
  TempFolder dir;
  dir.write("a.mp3");
  // /dev/fd has an entry for each descriptor the process has open, so a folder held open during
  // the walk can be reached again through it.
  fs::create_directory_symlink("/dev/fd", dir.path() / "fd");
  EXPECT_EQ(collect(dir.str()), std::vector<std::string>{dir.str() + "/a.mp3"});
}

TEST(CollectAudioFiles, NamesTheFoldersTheLimitLeftOut) {
  TempFolder dir;
  dir.write("a/1.mp3");
  dir.write("a/2.mp3");
  dir.write("b/3.mp3");
  dir.write("b/c/4.mp3");
  dir.write("d.mp3");
  const std::string root = dir.str();
  std::vector<std::string> list;
  std::vector<std::string> left_out;
  // With a limit of 1 the list is full after a/1.mp3. "a" loses 2.mp3, "b" is not entered, and the
  // root loses d.mp3; "b/c" is not named because the walk never got as far as seeing it.
  velmo::ownlib::collect_audio_paths(root + "/", list, 1, left_out);
  EXPECT_EQ(list, std::vector<std::string>{root + "/a/1.mp3"});
  // Folders that lost files or were not entered, each once, the caller's
  // folder named as the caller gave it.
  EXPECT_EQ(left_out, (std::vector<std::string>{root + "/a", root + "/b", root + "/"}));
  left_out.clear();
  // The list still holds its one entry, so the root itself is not entered and is the single folder
  // reported.
  velmo::ownlib::collect_audio_paths(root + "/", list, 1, left_out);
  EXPECT_EQ(left_out, std::vector<std::string>{root + "/"});
}

// The text form carries U+FFFD; the bytes form names the file that is there.
TEST(CollectAudioFiles, ReplacesInvalidNameBytesOrKeepsThemAsPaths) {
  TempFolder dir;
  dir.write("bad\xff.mp3");
  // The byte FF becomes the three bytes EF BF BD, which is U+FFFD in UTF-8. That text can be
  // shown, but it is not the name on disk.
  EXPECT_EQ(collect(dir.str()), std::vector<std::string>{dir.str() + "/bad\xef\xbf\xbd.mp3"});
  std::vector<std::string> paths;
  velmo::ownlib::collect_audio_paths(dir.str(), paths);
  EXPECT_EQ(paths, std::vector<std::string>{dir.str() + "/bad\xff.mp3"});
}

TEST(CollectAudioFiles, UnreadableFoldersContributeNothing) {
  TempFolder dir;
  EXPECT_TRUE(collect(dir.str() + "/missing").empty());
  dir.write("file.mp3");
  EXPECT_TRUE(collect(dir.str() + "/file.mp3").empty());
  // Root reads a folder whatever its mode, so the locked folder below would still give its song.
  if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
  dir.write("locked/x.mp3");
  dir.write("open/y.mp3");
  fs::permissions(dir.path() / "locked", fs::perms::none);
  const auto list = collect(dir.str());
  // The rights come back before the comparison, so the folder can be read and removed again
  // whatever the result.
  fs::permissions(dir.path() / "locked", fs::perms::owner_all);
  EXPECT_EQ(list, (std::vector<std::string>{dir.str() + "/file.mp3", dir.str() + "/open/y.mp3"}));
}

}  // namespace
