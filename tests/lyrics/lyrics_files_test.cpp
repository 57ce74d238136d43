/*
 * Covers reading lyrics for a song and saving them beside it. read_lyrics tries the song's .lrc
 * file, then its .txt file, then the tags inside the song, and returns the first usable text with
 * its source, its file and whether it has time tags; when nothing fits, the record is empty.
 * save_lyrics writes the .lrc file and returns its path, or a sentence that says why it could not.
 * The tests work on real files in a temporary folder, among them pipes, links and a folder closed
 * to writing.
 */
#include "lyrics/lyrics_files.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <taglib/apetag.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/unsynchronizedlyricsframe.h>
#include <unistd.h>

#include "support/make_audio.hpp"
#include "util/file_text.hpp"
#include "support/temp_folder.hpp"

namespace velmo::lyrics {
namespace {

using test_support::read_file;
using test_support::TempFolder;

TEST(HasTimeTags, LinesThatCountAndLinesThatDoNot) {
  struct Case {
    const char* text;
    bool counts;
  };
  // One line with a time tag is enough, wherever it stands in the text. Minutes have one to three
  // digits, so "[1234:56]" fails. A closing bracket is not asked for, but a fifth byte is: "[0:1"
  // has only four.
  const Case cases[] = {
      {"[00:12.34] words", true},
      {"  [1:05] x", true},
      {"[123:45.6]", true},
      {"[0:1]", true},
      {"[1234:56]", false},
      {"[ar:Someone]", false},
      {"[0:1", false},
      {"[00:00.00] (instrumental)", true},
      {"title\r\n[00:10.00] line\r\n", true},
      {"\t\u3000[2:01] after Unicode blanks", true},
      {"[0:1\r\n", false},  // the CR belongs to the line ending
      {"[0:1\r", true},    // without a LF it is an ordinary fifth byte
      {"", false},
      {"plain\nwords", false},
  };
  for (const auto& c : cases) EXPECT_EQ(has_time_tags(c.text), c.counts) << c.text;
}

TEST(SiblingPath, ReplacesTheLastExtensionOfTheFileNameOnly) {
  EXPECT_EQ(sibling_path("/m/a.mp3", "lrc"), "/m/a.lrc");
  EXPECT_EQ(sibling_path("/m/a", "lrc"), "/m/a.lrc");
  // A name that only begins with a dot has no extension, so the new one is added and nothing is
  // replaced.
  EXPECT_EQ(sibling_path("/m/.mp3", "lrc"), "/m/.mp3.lrc");
  EXPECT_EQ(sibling_path("/m/a.b.mp3", "txt"), "/m/a.b.txt");
  // The dot in the folder's name is left alone.
  EXPECT_EQ(sibling_path("/m.d/a", "lrc"), "/m.d/a.lrc");
}

TEST(LyricsResultJson, KeysInOrderAndTheEmptyRecordAsAnObject) {
  // Compared as exact text, because the order of the keys is part of what is checked.
  EXPECT_EQ(lyrics_result_json({}), R"({"text":"","synced":false,"src":"","file":""})");
  EXPECT_EQ(lyrics_result_json({"[0:1] a", true, "lrc", "/m/a.lrc"}),
            R"({"text":"[0:1] a","synced":true,"src":"lrc","file":"/m/a.lrc"})");
}

TEST(IsBlank, UnicodeWhiteSpaceButNotAByteOrderMark) {
  EXPECT_TRUE(is_blank(""));
  EXPECT_TRUE(is_blank(" \r\n\t\u00a0\u2028"));
  // Unicode does not count U+FEFF as white space, so a file holding nothing but this mark is not
  // passed over as blank.
  EXPECT_FALSE(is_blank("\ufeff"));
}

TEST(ReadLyrics, LrcThenTxtEachPassedOverWhenBlankOrNotUtf8) {
  TempFolder dir;
  const std::string song = dir.str() + "/a.mp3";
  // The song itself is never made here: the lyrics files are found by its name alone.
  EXPECT_EQ(read_lyrics(song).src, "");

  dir.write("a.txt", "plain\r\nwords\n");
  // Present but blank, so the .txt file has to win although .lrc is tried first.
  dir.write("a.lrc", " \r\n\n");
  auto r = read_lyrics(song);
  EXPECT_EQ(r.src, "txt");
  EXPECT_EQ(r.file, dir.str() + "/a.txt");
  EXPECT_EQ(r.text, "plain\r\nwords\n");
  EXPECT_FALSE(r.synced);

  dir.write("a.lrc", "caf\xe9\n");  // a legacy code page
  EXPECT_EQ(read_lyrics(song).src, "txt");

  // The .txt file is still there, so this also shows that a usable .lrc goes before it. The text
  // comes back unchanged, header line and CRLF included.
  dir.write("a.lrc", "[ti:x]\r\n[00:10.00] hello\r\n");
  r = read_lyrics(song);
  EXPECT_EQ(r.src, "lrc");
  EXPECT_EQ(r.text, "[ti:x]\r\n[00:10.00] hello\r\n");
  EXPECT_TRUE(r.synced);
}

// Paths that name no song, and lyrics files that are no regular file or are
// too large, give the empty record at once.
TEST(ReadLyrics, OddPathsAndFilesGiveTheEmptyRecord) {
  TempFolder dir;
  dir.write("a.lrc", "[00:01.00] here\n");
  // Shows that a.lrc is found by a proper path, so the empty records below are due to the odd
  // paths.
  ASSERT_EQ(read_lyrics(dir.str() + "/a.mp3").src, "lrc");
  // Opening a pipe for reading waits for a writer and /dev/zero never ends, so reading either like
  // a normal file would hang the test.
  ASSERT_EQ(::mkfifo((dir.str() + "/fifo.lrc").c_str(), 0600), 0);
  std::filesystem::create_symlink("/dev/zero", dir.path() / "zero.lrc");
  dir.write("big.lrc", std::string(kLyricsTextLimit + 1, 'x'));
  // The length 3 is needed, as a plain literal would end at the NUL. A reader that cut the path
  // there would find a.lrc and fail the test.
  const std::string paths[] = {"", "a.mp3", dir.str() + "/a.mp3" + std::string("\0.x", 3),
                               dir.str() + "/fifo.mp3", dir.str() + "/zero.mp3", dir.str() + "/big.mp3"};
  for (const auto& path : paths) EXPECT_EQ(lyrics_result_json(read_lyrics(path)), lyrics_result_json({})) << path;
}

TEST(ReadLyrics, TagsInOrderTakingOnlyEachTagsFirstLyricsItem) {
  TempFolder dir;
  const auto song = dir.path() / "t.mp3";
  ASSERT_TRUE(test_support::make_audio(song, 0.2));
  {
    // The block closes the file before read_lyrics opens it.
    TagLib::MPEG::File f(song.c_str());
    auto* id3 = f.ID3v2Tag(true);
    // The first item is blank and the second has words. Only the first of each tag is looked at,
    // so the ID3v2 tag gives nothing and the APE tag is next.
    for (const char* text : {"  \n", "later item of the same tag"}) {
      auto* frame = new TagLib::ID3v2::UnsynchronizedLyricsFrame(TagLib::String::UTF8);
      frame->setText(TagLib::String(text, TagLib::String::UTF8));
      id3->addFrame(frame);  // the tag owns its frames
    }
    f.APETag(true)->addValue("LYRICS", "[00:01.00] from APE");
    ASSERT_TRUE(f.save(TagLib::MPEG::File::ID3v2 | TagLib::MPEG::File::APE, TagLib::File::StripNone));
  }
  const auto r = read_lyrics(song.string());
  EXPECT_EQ(r.src, "tag");
  EXPECT_EQ(r.text, "[00:01.00] from APE");
  EXPECT_TRUE(r.synced);
  // Lyrics from a tag have no file of their own.
  EXPECT_EQ(r.file, "");
}

TEST(SaveLyrics, EveryLineEndBecomesCrLfAndALoneCrStays) {
  TempFolder dir;
  const std::string song = dir.str() + "/a";
  // Holds all three cases: a lone LF gains a CR, an existing CRLF is not doubled, and the CR at
  // the end stays as it is.
  auto saved = save_lyrics(song, "one\ntwo\r\nthree\r");
  ASSERT_TRUE(saved) << saved.error();
  EXPECT_EQ(*saved, dir.str() + "/a.lrc");
  EXPECT_EQ(read_file(*saved), "one\r\ntwo\r\nthree\r");

  // Empty text is no error: it replaces the old content with an empty file.
  ASSERT_TRUE(save_lyrics(song, ""));
  EXPECT_EQ(read_file(*saved), "");
  // Only the lyrics file is left: the temp went by rename.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

// A NUL would cut the lyrics file's name back to the song's own; an empty or
// relative path would land in the working folder.
TEST(SaveLyrics, PathsThatNameNoSongAreRefusedAndTouchNothing) {
  TempFolder dir;
  const std::string song = dir.write("song.mp3", "audio").string();
  const std::filesystem::path before = std::filesystem::current_path();
  // From inside this folder a relative path that got through would leave a song.lrc here, and the
  // count of entries at the end would show it.
  std::filesystem::current_path(dir.path());
  for (const std::string& path : {song + std::string("\0.x", 3), std::string(), std::string("song.mp3")}) {
    auto refused = save_lyrics(path, "words");
    ASSERT_FALSE(refused) << path;
    EXPECT_EQ(refused.error(), "Couldn't save next to the song (Invalid path)");
  }
  std::filesystem::current_path(before);
  EXPECT_EQ(read_file(song), "audio");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST(SaveLyrics, AFolderThatIsNotThereGivesTheSystemsText) {
  TempFolder dir;
  auto refused = save_lyrics(dir.str() + "/none/a.mp3", "x");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "Couldn't save next to the song (No such file or directory (os error 2))");
}

TEST(SaveLyrics, AReadOnlyFolderKeepsAWritableFileWrittenInPlaceAndRefusesANewOne) {
  // Root is not held back by the folder's mode, so the refusal expected below would not come.
  if (::geteuid() == 0) GTEST_SKIP() << "root writes into any folder";
  TempFolder dir;
  const auto folder = dir.path() / "ro";
  // Made while the folder can still be written to. Mode 0555 then forbids new entries and renames,
  // so the old file can only be overwritten in place.
  dir.write("ro/old.lrc", "old");
  ::chmod(folder.c_str(), 0555);
  // Both results are collected first and checked only after the mode is set back, so a failed
  // check cannot leave the folder closed.
  auto kept = save_lyrics((folder / "old.mp3").string(), "new\n");
  auto refused = save_lyrics((folder / "none.mp3").string(), "x");
  ::chmod(folder.c_str(), 0755);
  ASSERT_TRUE(kept) << kept.error();
  EXPECT_EQ(read_file(folder / "old.lrc"), "new\r\n");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "Couldn't save next to the song (Permission denied (os error 13))");
}

}  // namespace
}  // namespace velmo::lyrics
