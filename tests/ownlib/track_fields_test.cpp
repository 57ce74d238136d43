#include "ownlib/track_fields.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <taglib/mp4file.h>
#include <taglib/tfilestream.h>

#include <cmath>

#include "support/make_audio.hpp"
#include "support/temp_folder.hpp"

using namespace velmo::ownlib;
using velmo::test_support::make_audio;
using velmo::test_support::TempFolder;

namespace {

TEST(ArtistTitleFromStem, SplitsAndDropsTrackNumbers) {
  struct Case {
    const char* stem;
    const char* artist;
    const char* title;
  };
  const Case cases[] = {
      {"01 - Artist - Title", "Artist", "Title"},
      {"Artist - Title - Live", "Artist", "Title - Live"},
      {"03_my_song", "", "my song"},
      {"07", "", "07"},
      {"2001 - Odyssey", "2001", "Odyssey"},  // four digits are no track number
      {"2Pac - Changes", "2Pac", "Changes"},
      {"50 Cent - Window", "Cent", "Window"},
      {"Artist -Title", "", "Artist -Title"},
      {"12) Band - Song", "Band", "Song"},
      {"5. Song", "", "Song"},
      {"12 -. ", "", "12 -."},  // nothing after the number: kept whole
      {"  Band  -  Song  ", "Band", "Song"},
      {" - Song", "", "- Song"},
      {"Band - ", "", "Band -"},
  };
  for (const Case& c : cases) {
    const auto [artist, title] = artist_title_from_stem(c.stem);
    EXPECT_EQ(artist, c.artist) << c.stem;
    EXPECT_EQ(title, c.title) << c.stem;
  }
}

TEST(TagValues, BpmParsesWholeDecimalTextsOnly) {
  struct Case {
    const char* text;
    double bpm;
  };
  const Case cases[] = {
      {"128.5", 128.5}, {" 128.5\t", 128.5}, {"128 bpm", 0}, {"1e2", 100}, {"+90", 90}, {".5", 0.5},
      {"120.", 120},    {"", 0},             {"e5", 0},      {"1e", 0},    {"--1", 0}, {"0x10", 0},
      // Not finite: stored as 0, never refused by the database.
      {"nan", 0},       {"-inf", 0},         {"Infinity", 0}, {"1e999", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_bpm(c.text), c.bpm) << c.text;
}

TEST(TagValues, YearIsFourLeadingDigits) {
  struct Case {
    const char* text;
    int64_t year;
  };
  const Case cases[] = {{" 1999", 1999}, {"19999", 1999}, {"2004-05-01", 2004}, {"99", 0}, {"c. 1999", 0}, {"", 0}};
  for (const Case& c : cases) EXPECT_EQ(parse_year(c.text), c.year) << c.text;
}

struct Expected {
  std::string title, artist, album, genre, mkey;
  double bpm;
  int64_t year;
  double dur;
};

void expect_fields(const TrackFields& f, const Expected& e, const std::string& what) {
  EXPECT_EQ(f.title, e.title) << what;
  EXPECT_EQ(f.artist, e.artist) << what;
  EXPECT_EQ(f.album, e.album) << what;
  EXPECT_EQ(f.genre, e.genre) << what;
  EXPECT_EQ(f.mkey, e.mkey) << what;
  EXPECT_DOUBLE_EQ(f.bpm, e.bpm) << what;
  EXPECT_EQ(f.year, e.year) << what;
  // Encoders pad the stream by a frame or two.
  EXPECT_NEAR(f.dur, e.dur, 0.1) << what;
}

TEST(ReadTrackFields, ReadsEachTypeThroughItsOwnTag) {
  TempFolder dir;
  struct Case {
    const char* name;
    std::vector<std::string> tags;
    Expected expected;
  };
  const std::vector<std::string> common = {"title=Song", "artist=Band", "album=Record", "genre=Rock"};
  const auto with = [&](std::vector<std::string> more) {
    more.insert(more.begin(), common.begin(), common.end());
    return more;
  };
  const Case cases[] = {
      // The decimal BPM is TXXX "BPM"; the whole-number TBPM stands in
      // where there is none.
      {"Album/tagged.mp3", with({"date=2004-05-01", "TKEY=8A", "TBPM=120"}),
       {"Song", "Band", "Record", "Rock", "8A", 120, 2004, 2.5}},
      {"Album/decimal.mp3", with({"BPM= 128.5 ", "TBPM=128"}), {"Song", "Band", "Record", "Rock", "", 128.5, 0, 2.5}},
      {"Album/unset.mp3", with({"BPM=none", "TBPM=96"}), {"Song", "Band", "Record", "Rock", "", 96, 0, 2.5}},
      {"Album/tagged.aac", with({"date=1999", "TKEY=11B"}), {"Song", "Band", "Record", "Rock", "11B", 0, 1999, 2.5}},
      {"Album/tagged.flac", with({"BPM= 128.5 ", "INITIALKEY=Am", "date=2010"}),
       {"Song", "Band", "Record", "Rock", "Am", 128.5, 2010, 2.5}},
      {"Album/words.flac", with({"BPM=128 bpm"}), {"Song", "Band", "Record", "Rock", "", 0, 0, 2.5}},
      // A year item that does not parse decides: the date is not tried.
      {"Album/tagged.ogg", with({"BPM=1e2", "YEAR=c. 1999", "date=2001"}),
       {"Song", "Band", "Record", "Rock", "", 100, 0, 2.5}},
      {"Album/tagged.opus", with({"date=2020"}), {"Song", "Band", "Record", "Rock", "", 0, 2020, 2.5}},
      {"Album/tagged.m4a", with({"date=2015"}), {"Song", "Band", "Record", "Rock", "", 0, 2015, 2.5}},
      {"Album/tagged.wav", with({"date=2003"}), {"Song", "Band", "Record", "Rock", "", 0, 2003, 2.5}},
      // A blank artist falls back to the album artist, never to the name.
      {"Album/X - Y.mp3", {"title=Song", "artist=   ", "album_artist=Various"},
       {"Song", "Various", "", "", "", 0, 0, 2.5}},
      // Blank tag values are filled from the name, one at a time.
      {"Album/X - Y.flac", {"title=Song"}, {"Song", "X", "", "", "", 0, 0, 2.5}},
      {"Album/P - Q.ogg", {"artist=Band"}, {"Q", "Band", "", "", "", 0, 0, 2.5}},
      // No tag reader for WebM: the name gives title and artist.
      {"Album/04 - Band - Song.webm", {"title=Ignored"}, {"Song", "Band", "", "", "", 0, 0, 0}},
  };
  for (const Case& c : cases) {
    const auto file = dir.path() / c.name;
    std::filesystem::create_directories(file.parent_path());
    ASSERT_TRUE(make_audio(file, 2.5, c.tags)) << c.name;
    const auto fields = read_track_fields(file.string());
    expect_fields(fields, c.expected, c.name);
    EXPECT_EQ(fields.folder, "Album") << c.name;
  }
}

// ffmpeg writes no free-form MP4 items, so the tag library adds them. The
// whole-number "tmpo" counts only without a decimal BPM.
TEST(ReadTrackFields, M4aKeyAndDecimalBpmComeFromFreeFormItems) {
  TempFolder dir;
  const auto file = dir.path() / "song.m4a";
  ASSERT_TRUE(make_audio(file, 1, {"title=Song"}));
  {
    TagLib::MP4::File m4a(file.c_str());
    auto* tag = m4a.tag();
    tag->setItem("----:com.apple.iTunes:BPM", TagLib::StringList(" 126.25 "));
    tag->setItem("----:com.apple.iTunes:initialkey", TagLib::StringList("5A"));
    tag->setItem("tmpo", TagLib::MP4::Item(99));
    ASSERT_TRUE(m4a.save());
  }
  auto fields = read_track_fields(file.string());
  EXPECT_EQ(fields.title, "Song");
  EXPECT_DOUBLE_EQ(fields.bpm, 126.25);
  EXPECT_EQ(fields.mkey, "5A");
  {
    TagLib::MP4::File m4a(file.c_str());
    m4a.tag()->removeItem("----:com.apple.iTunes:BPM");
    ASSERT_TRUE(m4a.save());
  }
  fields = read_track_fields(file.string());
  EXPECT_DOUBLE_EQ(fields.bpm, 99);
}

TEST(ReadTrackFields, UnreadableFilesTakeTheirNameAndFolder) {
  TempFolder dir;
  const auto garbage = dir.write("Rock/Band - Song.ogg", "not an ogg file");
  const auto fields = read_track_fields(garbage.string());
  expect_fields(fields, {"Song", "Band", "", "", "", 0, 0, 0}, "garbage");
  EXPECT_EQ(fields.folder, "Rock");

  // The extension picks the reader: an mp3 named .flac is not read as mp3.
  ASSERT_TRUE(make_audio(dir.path() / "real.mp3", 1, {"title=Tagged"}));
  std::filesystem::rename(dir.path() / "real.mp3", dir.path() / "Misnamed.flac");
  EXPECT_EQ(read_track_fields((dir.path() / "Misnamed.flac").string()).title, "Misnamed");

  // A named pipe is never opened: that would wait for a writer for ever.
  ASSERT_EQ(::mkfifo((dir.path() / "Band - Pipe.mp3").c_str(), 0600), 0);
  EXPECT_EQ(read_track_fields((dir.path() / "Band - Pipe.mp3").string()).title, "Pipe");

  EXPECT_EQ(read_track_fields("/song.mp3").folder, "");
  EXPECT_EQ(read_track_fields("/Music/Rock/a.mp3").folder, "Rock");
  EXPECT_EQ(read_track_fields("/Music/Rock/a.mp3").title, "a");
}

}  // namespace
