#include "tagedit/tag_info.hpp"

#include <gtest/gtest.h>
#include <taglib/apetag.h>
#include <taglib/attachedpictureframe.h>
#include <taglib/id3v1tag.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>

#include <filesystem>
#include <functional>
#include <map>

#include "pictures.hpp"
#include "retag.hpp"
#include "support/fake_server_client.hpp"
#include "support/make_audio.hpp"
#include "support/temp_folder.hpp"
#include "tagedit/data_url.hpp"

using namespace velmo::tagedit;
using namespace velmo::tagedit::testing;
using velmo::test_support::FakeServerClient;
using velmo::test_support::make_audio;
using velmo::test_support::TempFolder;
namespace fs = std::filesystem;

namespace {

std::string answer_of(const velmo::Result<TagInfo>& info) {
  return info ? velmo::to_json_text(tag_info_json(*info)) : "error: " + info.error();
}

std::string expected(const fs::path& path, TagInfo fields) {
  fields.path = path.string();
  return velmo::to_json_text(tag_info_json(fields));
}

std::string url(const std::string& bytes) {
  return "data:" + std::string(picture_mime_type(bytes)) + ";base64," + base64(bytes);
}

void ape_items(TagLib::MPEG::File& f) {
  auto* ape = f.APETag(true);
  ape->setTitle("Ape Song");
  ape->setArtist("Ape Band");
  ape->addValue("YEAR", "1999");
  ape->addValue("TRACK", "5/9");
}

// An ID3v2 tag holding these pictures, each a type and its bytes.
std::function<void(TagLib::MPEG::File&)> id3v2_pictures(std::vector<std::pair<int, std::string>> pictures) {
  return [pictures](TagLib::MPEG::File& f) {
    auto* tag = f.ID3v2Tag(true);
    tag->setTitle("Pictured");
    for (const auto& [type, bytes] : pictures) {
      auto frame = std::make_unique<TagLib::ID3v2::AttachedPictureFrame>();
      frame->setType(static_cast<TagLib::ID3v2::AttachedPictureFrame::Type>(type));
      frame->setMimeType("image/jpeg");  // never believed: the bytes decide
      frame->setPicture(TagLib::ByteVector(bytes.data(), bytes.size()));
      tag->addFrame(frame.release());
    }
  };
}

constexpr int kId3v2 = TagLib::MPEG::File::ID3v2;
constexpr int kApe = TagLib::MPEG::File::APE;
constexpr int kId3v1 = TagLib::MPEG::File::ID3v1;

struct Case {
  std::string name;                // the file's name: its extension is its type
  std::vector<std::string> tags;   // written by make-audio (ffmpeg)
  TagInfo answer;                  // path aside
  int kinds = -1;                  // with `retag`: the tag kinds it saves
  std::function<void(TagLib::MPEG::File&)> retag = nullptr;
};

void run(const std::vector<Case>& cases) {
  TempFolder dir;
  std::map<std::vector<std::string>, fs::path> made;  // mp3s to retag, by their tags
  for (const Case& c : cases) {
    const fs::path file = dir.path() / c.name;
    if (c.retag && made.contains(c.tags)) {
      fs::copy_file(made[c.tags], file);
    } else {
      ASSERT_TRUE(make_audio(file, 0.5, c.tags)) << c.name;
      if (c.retag) made[c.tags] = dir.path() / ("base" + std::to_string(made.size()) + ".mp3");
      if (c.retag) fs::copy_file(file, made[c.tags]);
    }
    if (c.retag) retag_mp3(file, c.kinds, c.retag);
    EXPECT_EQ(answer_of(read_tags(file.string())), expected(file, c.answer)) << c.name;
  }
}

const std::vector<std::string> kCommon = {"title=Song",          "artist=Band", "album=Record",
                                          "album_artist=Various", "genre=Rock", "track=3/12"};

std::vector<std::string> common_and(std::vector<std::string> more) {
  more.insert(more.begin(), kCommon.begin(), kCommon.end());
  return more;
}

// Every type, read through its primary tag (RIFF INFO for ffmpeg's WAV, which
// has no album artist; ASF has no primary kind and keeps its year in WM/Year).
TEST(ReadTags, EveryTypeThroughItsTag) {
  const TagInfo full{.title = "Song", .artist = "Band", .album = "Record", .album_artist = "Various",
                     .genre = "Rock", .year = "2004", .track = "3"};
  TagInfo no_album_artist = full;
  no_album_artist.album_artist = "";
  const auto with_date = common_and({"date=2004-05-01"});
  std::vector<Case> cases;
  for (const char* type : {"mp3", "aac", "flac", "ogg", "oga", "opus", "m4a", "mp4", "alac", "aif", "aiff"})
    cases.push_back({std::string("song.") + type, with_date, full});
  cases.push_back({"song.wav", with_date, no_album_artist});
  cases.push_back({"song.wma", common_and({"WM/Year=2004"}), full});
  run(cases);
}

TEST(ReadTags, TagChoiceAndItems) {
  run({
      // The primary kind first; without it, the first tag the file lists.
      {"ape only.mp3", kCommon, {.title = "Ape Song", .artist = "Ape Band", .year = "1999", .track = "5"}, kApe,
       ape_items},
      {"ape and id3v1.mp3", kCommon, {.title = "Ape Song", .artist = "Ape Band", .year = "1999", .track = "5"},
       kApe | kId3v1,
       [](TagLib::MPEG::File& f) {
         ape_items(f);
         f.ID3v1Tag(true)->setTitle("Old");
       }},
      {"id3v1 only.mp3", kCommon,
       {.title = "One", .artist = "Uno", .album = "Eins", .genre = "Jazz", .year = "2001", .track = "7"}, kId3v1,
       [](TagLib::MPEG::File& f) {
         auto* v1 = f.ID3v1Tag(true);
         v1->setTitle("One");
         v1->setArtist("Uno");
         v1->setAlbum("Eins");
         v1->setGenre("Jazz");
         v1->setYear(2001);
         v1->setTrack(7);
       }},
      {"no tag.mp3", kCommon, {}, TagLib::MPEG::File::NoTags, [](TagLib::MPEG::File&) {}},
      // A first title item that is not text gives no title.
      {"binary title.mp3", kCommon, {.artist = "Band"}, kApe,
       [](TagLib::MPEG::File& f) {
         f.APETag(true)->setItem("TITLE", TagLib::APE::Item("TITLE", TagLib::ByteVector("\x01\x02", 2), true));
         f.APETag()->setArtist("Band");
       }},
      // Texts stay as stored; a numeric ID3v1 genre is named.
      {"as stored.mp3", {"title=  Spaced  ", "artist=ÄÖÜ", "genre=13"}, {.title = "  Spaced  ", .artist = "ÄÖÜ",
       .genre = "Pop"}},
  });
}

// The year is four digits after white space, from the first year item, else
// from the first recording date; the track number is the whole text (before
// a "/") as an unsigned number.
TEST(ReadTags, YearAndTrackRules) {
  run({
      {"year date.flac", {"YEAR=2019-03-02"}, {.year = "2019"}},
      {"year blank.flac", {"YEAR= 1999"}, {.year = "1999"}},
      {"year short.flac", {"YEAR=99", "DATE=2001"}, {}},  // the date is then not consulted
      {"date alone.flac", {"DATE=2001-05-05"}, {.year = "2001"}},
      {"zeros.mp3", {"track=07"}, {.track = "7"}},
      {"plus.mp3", {"track=+3"}, {.track = "3"}},
      {"blank after.mp3", {"track=3 "}, {}},
      {"minus.mp3", {"track=-1"}, {}},
      {"total.mp3", {"track=3/12"}, {.track = "3"}},
      {"letters.flac", {"TRACKNUMBER=A1"}, {}},
      {"too large.flac", {"TRACKNUMBER=4294967296"}, {}},
      {"largest.flac", {"TRACKNUMBER=4294967295"}, {.track = "4294967295"}},
  });
}

TEST(ReadTags, PictureChoiceTypeAndSize) {
  const std::string jpeg = encoded_picture(".jpg", 12, 10);
  const std::string png = encoded_picture(".png", 3, 2);
  const std::string bmp = bmp_picture(6, 2);
  const std::string webp12("RIFF\0\0\0\0WEBP", 12);
  const std::string webp13 = webp12 + "V";
  const std::string big_png = png_claiming(40000, 40000);
  const std::string cut_jpeg = jpeg.substr(0, jpeg.size() / 2);
  TempFolder covers;
  const std::string jpeg_file = covers.write("cover.jpg", jpeg).string();
  const std::string png_file = covers.write("cover.png", png).string();
  const auto only = [](const std::string& bytes) { return id3v2_pictures({{3, bytes}}); };
  const TagInfo pictured{.title = "Pictured"};
  const auto with_art = [&](const std::string& bytes, const char* size) {
    TagInfo info = pictured;
    info.art = url(bytes);
    info.art_info = size;
    return info;
  };
  run({
      // Covers as ffmpeg attaches them; an MP4 cover has no type of its own.
      {"cover.mp3", {"title=Covered", "--cover=" + jpeg_file}, {.title = "Covered", .art = url(jpeg),
       .art_info = "12 x 10"}},
      {"cover.flac", {"title=Covered", "--cover=" + png_file}, {.title = "Covered", .art = url(png),
       .art_info = "3 x 2"}},
      {"cover.m4a", {"title=Covered", "--cover=" + jpeg_file}, {.title = "Covered", .art = url(jpeg),
       .art_info = "12 x 10"}},
      // The first front cover, else the first picture.
      {"front second.mp3", {}, with_art(jpeg, "12 x 10"), kId3v2, id3v2_pictures({{4, png}, {3, jpeg}})},
      {"back only.mp3", {}, with_art(png, "3 x 2"), kId3v2, id3v2_pictures({{4, png}, {5, jpeg}})},
      // The MIME type comes from the bytes, and only decoded pictures have a size.
      {"webp 12.mp3", {}, with_art(webp12, ""), kId3v2, only(webp12)},
      {"webp 13.mp3", {}, with_art(webp13, ""), kId3v2, only(webp13)},
      {"bmp.mp3", {}, with_art(bmp, "6 x 2"), kId3v2, only(bmp)},
      {"empty.mp3", {}, with_art("", ""), kId3v2, only("")},
      {"cut.mp3", {}, with_art(cut_jpeg, ""), kId3v2, only(cut_jpeg)},
      {"huge.mp3", {}, with_art(big_png, ""), kId3v2, only(big_png)},
  });
  EXPECT_EQ(url(bmp).substr(0, 23), "data:image/jpeg;base64,");
}

// While joined, a song missing here is read from its cached copy, whose path
// the answer carries; a song on this computer is read as it is.
TEST(TagRead, JoinedSongsComeFromTheCache) {
  TempFolder dir;
  const fs::path copy = dir.path() / "cache" / "a1b2.mp3";
  const fs::path local = dir.path() / "local.mp3";
  fs::create_directories(copy.parent_path());
  ASSERT_TRUE(make_audio(copy, 0.5, {"title=Cached"}));
  ASSERT_TRUE(make_audio(local, 0.5, {"title=Local"}));

  FakeServerClient server;
  server.cached = {{"D:/Music/song.mp3", copy.string()}, {local.string(), copy.string()}};
  const auto answer = [&](const std::string& path) { return answer_of(tag_read(path, server)); };

  server.joined = true;
  server.server_songs = {"D:/Music/listed.mp3"};
  EXPECT_EQ(answer("D:/Music/song.mp3"), expected(copy, {.title = "Cached"}));
  EXPECT_EQ(answer("D:/Music/listed.mp3"), "error: file not found");
  // A path that is neither the server's nor this computer's touches no file.
  EXPECT_EQ(answer("D:/Music/other.mp3"), "error: Invalid path: D:/Music/other.mp3");
  EXPECT_EQ(answer(local.string()), expected(local, {.title = "Local"}));
  server.joined = false;
  EXPECT_EQ(answer("D:/Music/song.mp3"), "error: Invalid path: D:/Music/song.mp3");
  EXPECT_EQ(answer(local.string()), expected(local, {.title = "Local"}));
}

}  // namespace
