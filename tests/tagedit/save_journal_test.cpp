// A copy a killed tag save left beside a song goes at the next save in that
// folder and at the next start; nothing else in the folder is touched.
#include "tagedit/save_journal.hpp"

#include <gtest/gtest.h>

#include "support/make_audio.hpp"
#include "support/temp_folder.hpp"
#include "tagedit/song_rewrite.hpp"
#include "tagedit/write_tags.hpp"

namespace velmo::tagedit {
namespace {

namespace fs = std::filesystem;
using test_support::make_audio;
using test_support::read_file;
using test_support::TempFolder;

TEST(StaleSongCopies, TheNextSaveInTheFolderRemovesOneAndNeverFollowsALink) {
  TempFolder dir;
  const fs::path song = dir.path() / "music/a.mp3";
  fs::create_directories(song.parent_path());
  ASSERT_TRUE(make_audio(song, 0.3, {"title=Old"}));
  const fs::path other = dir.write("elsewhere.txt", "keep me");
  for (const bool as_link : {false, true}) {
    const fs::path stale = song.parent_path() / kSongCopyName;
    if (as_link) fs::create_symlink(other, stale);
    else test_support::write_file(stale, std::string(4096, 's'));
    const auto out = write_tags({song.string()}, {.title = "New", .art = "keep"});
    EXPECT_TRUE(out.errors.empty()) << out.errors.front();
    EXPECT_FALSE(fs::exists(fs::symlink_status(stale))) << as_link;
  }
  EXPECT_EQ(read_file(other), "keep me");
}

TEST(StaleSongCopies, TheListLivesAsLongAsTheSaveAndTheStartRemovesWhatItNames) {
  TempFolder dir;
  const fs::path data = dir.path() / "data";
  const fs::path songs = dir.path() / "music";
  fs::create_directories(data);
  const auto song = dir.write("music/a.mp3", "x").string();
  {
    const SaveJournal journal(data, std::vector<std::string>{song, song, dir.str() + "/missing/b.mp3"});
    EXPECT_EQ(read_file(data / "tag-save-folders.txt"), fs::canonical(songs).string() + "\n");
  }
  EXPECT_FALSE(fs::exists(data / "tag-save-folders.txt"));

  // As a kill in the middle of a save leaves them.
  dir.write("music/" + std::string(kSongCopyName), "partial");
  dir.write("music/.velmo-0123456789abcdef.tmp", "another writer's");
  dir.write("untouched/" + std::string(kSongCopyName), "not listed");
  dir.write("data/tag-save-folders.txt", fs::canonical(songs).string() + "\nrelative\n\n");
  remove_stale_song_copies(data);
  EXPECT_FALSE(fs::exists(songs / kSongCopyName));
  EXPECT_TRUE(fs::exists(songs / ".velmo-0123456789abcdef.tmp"));
  EXPECT_TRUE(fs::exists(dir.path() / "untouched" / kSongCopyName));
  EXPECT_FALSE(fs::exists(data / "tag-save-folders.txt"));
  remove_stale_song_copies(data);  // without a list: nothing to do
}

}  // namespace
}  // namespace velmo::tagedit
