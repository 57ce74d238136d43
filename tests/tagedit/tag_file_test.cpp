/*
 * Checks the two steps of opening a song for its tags: file_type_for picks a reader from the
 * path's text, and open_tag_file opens the file with that reader or gives an error text. The
 * second test builds real audio files, then renames copies so that name and content disagree.
 */
#include "tagedit/tag_file.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "support/make_audio.hpp"
#include "support/temp_folder.hpp"

using namespace velmo::tagedit;
using velmo::test_support::make_audio;
using velmo::test_support::TempFolder;

namespace {

TEST(TagFile, TheExtensionAloneChoosesTheReader) {
  struct Case {
    const char* path;
    std::optional<FileType> type;
  };
  // Case is ignored, and the dot in the folder "x.y" does not count. ".mp3" is a bare name without
  // an extension, and "a.mp3/" ends in a separator, so neither has a type.
  const Case cases[] = {
      {"a.mp3", FileType::Mpeg},      {"a.aac", FileType::Aac},        {"a.wav", FileType::Wav},
      {"a.flac", FileType::Flac},     {"a.ogg", FileType::OggVorbis},  {"a.oga", FileType::OggVorbis},
      {"a.opus", FileType::Opus},     {"a.m4a", FileType::Mp4},        {"a.mp4", FileType::Mp4},
      {"a.alac", FileType::Mp4},      {"a.aif", FileType::Aiff},       {"a.aiff", FileType::Aiff},
      {"a.wma", FileType::Asf},       {"/m/B.FLAC", FileType::Flac},   {"x.y/a.Mp3", FileType::Mpeg},
      {"a.webm", std::nullopt},       {"a.xyz", std::nullopt},         {".mp3", std::nullopt},
      {"mp3", std::nullopt},          {"a.mp3/", std::nullopt},        {"a.spx", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(file_type_for(c.path), c.type) << c.path;
}

// What cannot be read says why, in the order the checks run: not a regular
// file first, then no reader for the extension, then a file its class
// cannot parse. Nothing sniffs the content.
TEST(TagFile, RefusalsSayWhy) {
  TempFolder dir;
  ASSERT_TRUE(make_audio(dir.path() / "song.mp3", 0.5));
  ASSERT_TRUE(make_audio(dir.path() / "song.opus", 0.5));
  ASSERT_TRUE(make_audio(dir.path() / "song.webm", 0.5));
  std::filesystem::copy_file(dir.path() / "song.mp3", dir.path() / "renamed.xyz");
  // The same mp3 bytes as in renamed.xyz, but here the name does select a reader, so the refusal
  // comes from parsing instead.
  std::filesystem::copy_file(dir.path() / "song.mp3", dir.path() / "renamed.flac");
  // Opus also lives in an Ogg container, but ".ogg" selects the Vorbis reader, which must refuse
  // it rather than switch to Opus.
  std::filesystem::copy_file(dir.path() / "song.opus", dir.path() / "opus inside.ogg");
  std::filesystem::create_directory(dir.path() / "folder.mp3");
  ASSERT_EQ(::mkfifo((dir.path() / "pipe.mp3").c_str(), 0600), 0);  // opening it must not wait for a writer

  struct Case {
    std::string path;
    std::string error;
  };
  const std::string d = dir.str() + "/";
  // "missing.webm" fails both of the first two checks and must report the first. The length 13
  // keeps the zero byte inside the name (8 + 1 + 4); cut at that byte, the path would be the
  // existing song.mp3 and would open.
  const Case cases[] = {
      {d + "song.mp3", ""},
      {d + "folder.mp3", "file not found"},
      {d + "pipe.mp3", "file not found"},
      {d + "missing.mp3", "file not found"},
      {"", "file not found"},
      {d + "missing.webm", "file not found"},
      {d + std::string("song.mp3\0.mp3", 13), "file not found"},
      {d + "song.webm", "No format could be determined from the provided file"},
      {d + "renamed.xyz", "No format could be determined from the provided file"},
      {d + "renamed.flac", "This is not a readable FLAC file"},
      {d + "opus inside.ogg", "This is not a readable Ogg Vorbis file"},
  };
  for (const Case& c : cases) {
    const auto file = open_tag_file(c.path);
    // An empty text stands for a file that opened, which is how the first row expects success.
    EXPECT_EQ(file ? "" : file.error(), c.error) << c.path;
  }
}

}  // namespace
