/*
 * Saves tag changes into small audio files in a temporary folder and judges them by what is on
 * disk afterwards. A typical test makes its songs, hands their paths and one change to write_tags,
 * compares the written and error lists, then reopens the files through read_tags, the raw tag list
 * or TagLib itself. Where a song must stay as it was, its bytes are read before the call and
 * compared after it. The failure tests also look through the folder for temporary copies left
 * behind.
 */
#include "tagedit/write_tags.hpp"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <taglib/apetag.h>
#include <taglib/attachedpictureframe.h>
#include <taglib/flacfile.h>
#include <taglib/id3v1tag.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/xiphcomment.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <functional>

#include "pictures.hpp"
#include "retag.hpp"
#include "support/make_audio.hpp"
#include "support/temp_folder.hpp"
#include "tagedit/data_url.hpp"
#include "tagedit/song_rewrite.hpp"
#include "tagedit/tag_info.hpp"
#include "tagedit/tags.hpp"
#include "util/os_error.hpp"

using namespace velmo::tagedit;
using namespace velmo::tagedit::testing;
using velmo::test_support::make_audio;
using velmo::test_support::read_file;
using velmo::test_support::TempFolder;
using velmo::test_support::write_file;
namespace fs = std::filesystem;

namespace {

// Typed as the error list is, so a failed EXPECT_EQ prints the unexpected error lines themselves.
const std::vector<std::string> kNone;

// The primary tag of the file as it is on disk now.
Tag primary_tag(const fs::path& path) {
  const auto file = open_tag_file(path.string());
  EXPECT_TRUE(file) << path;
  if (!file) return {};
  const auto tags = read_tag_list(*file, Pictures::Read);
  const Tag* tag = choose_tag(tags, file->type());
  // Returned by value, because the list that choose_tag searched ends with this function.
  return tag ? *tag : Tag{};
}

// Keeps the order in which the tags are listed; the tests index into it and take its last entry.
std::vector<Tag> all_tags(const fs::path& path) {
  const auto file = open_tag_file(path.string());
  return file ? read_tag_list(*file, Pictures::Read) : std::vector<Tag>{};
}

// The marker tells a missing item from one stored with empty text, which would come back as "".
std::string raw(const Tag& tag, ItemKey key) { return tag.first_text(key).value_or("<none>"); }

// The types come in stored order, so a comparison also shows where a new cover was put.
std::vector<int> picture_types(const Tag& tag) {
  std::vector<int> types;
  for (const auto& p : tag.pictures) types.push_back(p.type);
  return types;
}

void add_apic(TagLib::ID3v2::Tag& tag, int type, const std::string& bytes) {
  // The tag owns its frames once they are added, hence the release below. Until then the
  // unique_ptr frees the frame if a step throws.
  auto frame = std::make_unique<TagLib::ID3v2::AttachedPictureFrame>();
  frame->setType(static_cast<TagLib::ID3v2::AttachedPictureFrame::Type>(type));
  frame->setMimeType("image/png");
  // The length is passed along because picture bytes hold zeros, at which a plain C string would
  // end.
  frame->setPicture(TagLib::ByteVector(bytes.data(), unsigned(bytes.size())));
  tag.addFrame(frame.release());
}

// A change that asks for nothing: the text fields keep their defaults, which leave the stored
// items alone, and "keep" does the same for the cover.
TagChange keep() { return TagChange{.art = "keep"}; }

// GoogleTest builds a new fixture for each test, so the tests share no folder and may reuse file
// names.
class WriteTags : public ::testing::Test {
 protected:
  fs::path song(const std::string& name, const std::vector<std::string>& tags) {
    const fs::path path = dir_.path() / name;
    // EXPECT rather than ASSERT, since a fatal assertion cannot be used in a function that returns
    // a value.
    EXPECT_TRUE(make_audio(path, 0.3, tags)) << name;
    return path;
  }
  TempFolder dir_;
};

// Every type the player reads takes the change in its primary tag, with the
// cover reduced and encoded as a JPEG.
TEST_F(WriteTags, EveryReadableTypeIsWrittenWithItsCover) {
  // The cover goes in as a PNG of 30 by 20, so a JPEG of the same size coming back proves that it
  // was encoded anew and that a small picture is not scaled.
  TagChange change{.title = "New", .year = "2020", .track = "4", .art = "b64:" + base64(encoded_picture(".png", 30, 20))};
  for (const char* ext : {"mp3", "aac", "wav", "flac", "ogg", "opus", "m4a", "aiff", "wma"}) {
    const fs::path path = song(std::string("song.") + ext, {"title=Old"});
    const auto out = write_tags({path.string()}, change);
    EXPECT_EQ(out.errors, kNone) << ext;
    EXPECT_EQ(out.written, std::vector<std::string>{path.string()}) << ext;
    const auto info = read_tags(path.string());
    ASSERT_TRUE(info) << ext << ": " << info.error();
    EXPECT_EQ(info->title, "New") << ext;
    EXPECT_EQ(info->year, "2020") << ext;
    EXPECT_EQ(info->track, "4") << ext;
    EXPECT_EQ(info->art_info, "30 x 20") << ext;
    // "/9j/" is the base64 form of FF D8 FF, the bytes a JPEG starts with, so this checks the
    // picture data as well as the stated type.
    EXPECT_TRUE(info->art.starts_with("data:image/jpeg;base64,/9j/")) << ext;
    // The temporary copy is gone.
    for (const auto& entry : fs::directory_iterator(dir_.path()))
      EXPECT_FALSE(entry.path().filename().string().starts_with(".")) << entry.path();
  }
}

TEST_F(WriteTags, FieldsAreTrimmedAndRemovedByTheirRules) {
  // Encoded once and copied for each case, so every row starts from the same date 2001-05-03 and
  // track 5/12.
  const fs::path base =
      song("base.mp3", {"title=Old", "album_artist=Various", "genre=Pop", "date=2001-05-03", "track=5/12"});
  struct Case {
    const char* what;
    TagChange change;
    ItemKey key;
    std::string want;
  };
  // Two rows by their numbers: the year "2024-05-01" gives 2024, which goes before the stored
  // "-05-03" and makes 2024-05-03, so the month and day of the request are dropped. The year
  // "+199" is the number 199, and its three digits take the place of all four old ones: 199-05-03.
  const Case cases[] = {
      {"blank title removes", {.title = "   ", .art = "keep"}, ItemKey::Title, "<none>"},
      {"title trimmed", {.title = "\u00A0 New\t", .art = "keep"}, ItemKey::Title, "New"},
      {"empty album artist keeps", {.album_artist = "", .art = "keep"}, ItemKey::AlbumArtist, "Various"},
      {"blank album artist keeps", {.album_artist = "  ", .art = "keep"}, ItemKey::AlbumArtist, "Various"},
      {"genre trimmed", {.genre = "  Rock  ", .art = "keep"}, ItemKey::Genre, "Rock"},
      {"null leaves alone", keep(), ItemKey::Genre, "Pop"},
      // the year replaces the date's first four characters
      {"year from a date", {.year = "2024-05-01", .art = "keep"}, ItemKey::RecordingDate, "2024-05-03"},
      {"year in blanks", {.year = " 1999 ", .art = "keep"}, ItemKey::RecordingDate, "1999-05-03"},
      {"year with plus", {.year = "+199", .art = "keep"}, ItemKey::RecordingDate, "199-05-03"},
      {"year 05/2024 removes", {.year = "05/2024", .art = "keep"}, ItemKey::RecordingDate, "<none>"},
      {"year 0000 removes", {.year = "0000", .art = "keep"}, ItemKey::RecordingDate, "<none>"},
      {"year abcd removes", {.year = "abcd", .art = "keep"}, ItemKey::RecordingDate, "<none>"},
      // the number changes, the total stays
      {"track with total", {.track = "3/12", .art = "keep"}, ItemKey::TrackNumber, "3/12"},
      {"track spaced", {.track = "3 / 9", .art = "keep"}, ItemKey::TrackNumber, "3/12"},
      {"track 07", {.track = "07", .art = "keep"}, ItemKey::TrackNumber, "7/12"},
      {"track 0 keeps the total alone", {.track = "0", .art = "keep"}, ItemKey::TrackNumber, "/12"},
      {"track A1", {.track = "A1", .art = "keep"}, ItemKey::TrackNumber, "/12"},
      {"track /12", {.track = "/12", .art = "keep"}, ItemKey::TrackNumber, "/12"},
  };
  for (const Case& c : cases) {
    const fs::path path = dir_.path() / "case.mp3";
    // Overwriting wipes out the previous case's change; without it the second copy would fail on
    // the existing file.
    fs::copy_file(base, path, fs::copy_options::overwrite_existing);
    const auto out = write_tags({path.string()}, c.change);
    EXPECT_EQ(out.errors, kNone) << c.what;
    // The tag library reads the whole TRCK field.
    std::string got = raw(primary_tag(path), c.key);
    // ID3v2 keeps number and total in one TRCK text. Reading the frame itself shows whether the
    // total outlived the number: "07" must give "7/12", and "A1", which is no number, "/12".
    if (c.key == ItemKey::TrackNumber) {
      TagLib::MPEG::File f(path.c_str());
      const auto frames = f.ID3v2Tag()->frameList("TRCK");
      got = frames.isEmpty() ? "<none>" : frames.front()->toString().to8Bit(true);
    }
    EXPECT_EQ(got, c.want) << c.what;
  }

  // With no total stored, taking away the number leaves nothing to keep, so the item goes
  // altogether instead of staying as a bare "/".
  const fs::path lone = song("lone.mp3", {"track=5"});
  write_tags({lone.string()}, {.track = "0", .art = "keep"});
  EXPECT_EQ(raw(primary_tag(lone), ItemKey::TrackNumber), "<none>");
}

// Three starting points: a date alone, neither item, and both. A date keeps its month and day and
// no year item is added beside it; with neither, a year item is made and no date.
TEST_F(WriteTags, VorbisYearGoesIntoTheDateElseTheYear) {
  const fs::path dated = song("dated.flac", {"DATE=2001-05-03"});
  const fs::path plain = song("plain.flac", {"TITLE=x"});
  const fs::path both = song("both.flac", {"DATE=2001", "YEAR=2001"});
  write_tags({dated.string(), plain.string()}, {.year = "1999", .art = "keep"});
  EXPECT_EQ(raw(primary_tag(dated), ItemKey::RecordingDate), "1999-05-03");
  EXPECT_EQ(raw(primary_tag(dated), ItemKey::Year), "<none>");
  EXPECT_EQ(raw(primary_tag(plain), ItemKey::Year), "1999");
  EXPECT_EQ(raw(primary_tag(plain), ItemKey::RecordingDate), "<none>");
  // A year item beside the date follows it, so no reader sees the old year.
  write_tags({both.string()}, {.year = "1987", .art = "keep"});
  // read_tags looks at the year item before the date, so an untouched YEAR=2001 would still be
  // shown after the save.
  EXPECT_EQ(read_tags(both.string())->year, "1987");
  // A year of 0 means removal and has to clear both items, as whichever stayed behind would bring
  // a year back.
  write_tags({both.string()}, {.year = "0", .art = "keep"});
  EXPECT_EQ(raw(primary_tag(both), ItemKey::Year), "<none>");
  EXPECT_EQ(raw(primary_tag(both), ItemKey::RecordingDate), "<none>");
}

// Only the primary tag changes: the other tags keep their bytes on disk.
TEST_F(WriteTags, OtherTagsStayAsTheyAre) {
  const fs::path ape = song("ape.mp3", {});
  // Saves the APE tag alone, so the song starts without the ID3v2 tag that is primary for an MP3.
  retag_mp3(ape, TagLib::MPEG::File::APE, [](TagLib::MPEG::File& f) {
    f.APETag(true)->setTitle("Ape Song");
    f.APETag(true)->setArtist("Ape Band");
  });
  const std::string ape_before = read_file(ape);
  const fs::path v1 = song("v1.mp3", {});
  retag_mp3(v1, TagLib::MPEG::File::ID3v2 | TagLib::MPEG::File::ID3v1, [](TagLib::MPEG::File& f) {
    f.ID3v2Tag(true)->setTitle("Old");
    f.ID3v1Tag(true)->setTitle("Old v1");
  });
  const std::string v1_before = read_file(v1);
  const fs::path wav = song("info.wav", {"title=Old", "artist=Band"});

  // The APE song is listed twice on purpose. The second pass meets the ID3v2 tag made by the
  // first, must not add another, and is reported as written again.
  const auto out = write_tags({ape.string(), v1.string(), wav.string(), ape.string()}, {.title = "New", .art = "keep"});
  EXPECT_EQ(out.errors, kNone);
  EXPECT_EQ(out.written, (std::vector<std::string>{ape.string(), v1.string(), wav.string(), ape.string()}));

  // A new ID3v2 tag in front, holding only the change; the rest byte for byte.
  const std::string ape_after = read_file(ape);
  // The old file, its APE tag included, must be the exact tail of the new one: the new tag may
  // push the bytes back but not alter them.
  EXPECT_TRUE(ape_after.ends_with(ape_before));
  const auto ape_tags = all_tags(ape);
  ASSERT_EQ(ape_tags.size(), 2u);
  EXPECT_EQ(ape_tags[0].kind, TagKind::Id3v2);
  EXPECT_EQ(raw(ape_tags[0], ItemKey::Title), "New");
  EXPECT_EQ(raw(ape_tags[0], ItemKey::Artist), "<none>");
  EXPECT_EQ(raw(ape_tags[1], ItemKey::Title), "Ape Song");

  const std::string v1_after = read_file(v1);
  // An ID3v1 tag is the last 128 bytes of a file, so comparing that tail covers the whole tag.
  EXPECT_EQ(v1_after.substr(v1_after.size() - 128), v1_before.substr(v1_before.size() - 128));
  EXPECT_EQ(raw(all_tags(v1).back(), ItemKey::Title), "Old v1");

  const auto wav_tags = all_tags(wav);
  // The INFO list that the song was made with stays beside the new tag, old title and artist
  // included.
  ASSERT_EQ(wav_tags.size(), 2u);
  EXPECT_EQ(raw(wav_tags[0], ItemKey::Title), "New");
  EXPECT_EQ(wav_tags[1].kind, TagKind::RiffInfo);
  EXPECT_EQ(raw(wav_tags[1], ItemKey::Title), "Old");
  EXPECT_EQ(raw(wav_tags[1], ItemKey::Artist), "Band");
}

TEST_F(WriteTags, RemoveAndNewCoverSpareOtherPictureTypes) {
  const std::string small = encoded_picture(".png", 2, 2);
  const fs::path a = song("a.mp3", {});
  retag_mp3(a, TagLib::MPEG::File::ID3v2, [&](TagLib::MPEG::File& f) {
    // In ID3v2, type 3 is the front cover, 0 is "other" and 4 the back cover. The first two count
    // as the song's cover here and are replaced or removed; the back cover is spared.
    for (int type : {3, 0, 4}) add_apic(*f.ID3v2Tag(true), type, small);
  });
  const fs::path b = dir_.path() / "b.mp3";
  fs::copy_file(a, b);
  write_tags({a.string()}, {.art = "remove"});
  EXPECT_EQ(picture_types(primary_tag(a)), std::vector<int>{4});
  write_tags({b.string()}, {.art = "b64:" + base64(small)});
  // The back cover moves up as the two before it go, and the new front cover is added at the end.
  // It was handed in as a PNG, so the FF D8 checked next shows the conversion.
  EXPECT_EQ(picture_types(primary_tag(b)), (std::vector<int>{4, 3}));
  EXPECT_TRUE(primary_tag(b).pictures.back().bytes.starts_with("\xFF\xD8"));

  // FLAC covers are picture blocks of the file.
  const fs::path flac = song("c.flac", {"TITLE=x"});
  write_tags({flac.string()}, {.art = "b64:" + base64(small)});
  TagLib::FLAC::File f(flac.c_str());
  // TagLib can hold FLAC pictures as blocks or inside the Xiph comment. Exactly one block and an
  // empty comment list mean the cover is not stored twice.
  ASSERT_EQ(f.pictureList().size(), 1u);
  EXPECT_EQ(f.pictureList().front()->type(), TagLib::FLAC::Picture::FrontCover);
  EXPECT_EQ(f.pictureList().front()->mimeType(), "image/jpeg");
  EXPECT_TRUE(f.xiphComment()->pictureList().isEmpty());
}

TEST_F(WriteTags, FailuresAreLinesAndLeaveTheSongsAlone) {
  const fs::path good = song("good.mp3", {"title=Old"});
  fs::create_directories(dir_.path() / "folder.mp3");
  write_file(dir_.path() / "clip.webm", "not read");
  write_file(dir_.path() / "bad.flac", "not a flac file");
  const std::string before = read_file(good);

  // A cover that cannot be prepared stops before any song is opened.
  for (const char* art : {"b64:\t", "b64:"}) {
    const auto out = write_tags({good.string()}, {.title = "New", .art = art});
    EXPECT_TRUE(out.written.empty());
    ASSERT_EQ(out.errors.size(), 1u);
    // A bad cover belongs to the whole request, so its line does not open with a song's name. The
    // valid title in the same change must not be saved either.
    EXPECT_FALSE(out.errors[0].starts_with("good.mp3")) << out.errors[0];
    EXPECT_EQ(read_file(good), before);
  }
  // With no songs listed the cover is still prepared, so damaged data is reported even then.
  EXPECT_EQ(write_tags({}, {.art = "b64:\t"}).errors, std::vector<std::string>{"picture data is damaged"});
  EXPECT_EQ(write_tags({}, {.art = "keep"}).errors, kNone);

  // The good song comes last, which shows that five failures before it do not end the run. Error
  // lines follow the order of the paths and open with the file's name; "/" and the path ending in
  // ".." are given whole.
  const auto out = write_tags({(dir_.path() / "folder.mp3").string(), (dir_.path() / "clip.webm").string(),
                               (dir_.path() / "bad.flac").string(), "/", dir_.str() + "/..", good.string()},
                              {.title = "New", .art = "keep"});
  EXPECT_EQ(out.written, std::vector<std::string>{good.string()});
  EXPECT_EQ(out.errors, (std::vector<std::string>{
                            "folder.mp3: file not found",
                            "clip.webm: No format could be determined from the provided file",
                            "bad.flac: This is not a readable FLAC file",
                            "/: file not found",
                            dir_.str() + "/..: file not found",
                        }));
}

// A save the tag library calls good must read back from disk before it
// replaces the song: the song stays as it was and the line names the failure.
TEST_F(WriteTags, ASaveThatDoesNotReadBackLeavesTheSongAlone) {
  // A WAV of its RIFF header alone: the tag library takes the save and writes nothing.
  const std::string header("RIFF\x04\0\0\0WAVE", 12);
  const fs::path wav = dir_.path() / "header.wav";
  // Twelve bytes: RIFF, a size of 4 that counts just the word WAVE, and that word. No format or
  // data chunk follows.
  write_file(wav, header);
  const fs::path m4a = song("broken.m4a", {"title=Old"});
  const std::string m4a_before = read_file(m4a);

  const auto out = write_tags({wav.string()}, {.title = "New", .art = "keep"});
  EXPECT_TRUE(out.written.empty());
  EXPECT_EQ(out.errors, std::vector<std::string>{"header.wav: the saved file did not keep the new tags"});
  EXPECT_EQ(read_file(wav), header);

  // A writer that leaves the file unreadable, stood in for by one that empties it.
  const auto emptied = rewrite_song(
      m4a.string(), FileType::Mp4,
      [](const TagFile& file) -> velmo::Status {
        // Reports success after removing all the content, so nothing but the reading back can
        // notice the damage.
        file.file().removeBlock(0, static_cast<unsigned long>(file.file().length()));
        return {};
      },
      [](const TagFile&) -> velmo::Status { return {}; });
  ASSERT_FALSE(emptied);
  // The check passed as the last argument accepts anything, so this error has to come from opening
  // the saved file again.
  EXPECT_EQ(emptied.error(), "the saved file could not be read back (This is not a readable MP4 file)");
  EXPECT_EQ(read_file(m4a), m4a_before);
  for (const auto& entry : fs::directory_iterator(dir_.path()))
    EXPECT_FALSE(entry.path().filename().string().starts_with(".")) << entry.path();
}

// The file-size limit binds every user: writes past it fail as on a full disk.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    // The default action of SIGXFSZ ends the process. With the signal ignored, a write past the
    // limit fails with EFBIG instead, which is the error under test.
    old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved_;
    // Lowers the soft limit and leaves the hard one, so the destructor can raise it again without
    // special rights.
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    // Restored after the limit, so no write can run into the low limit while the default action is
    // back in force.
    std::signal(SIGXFSZ, old_handler_);
  }

 private:
  rlimit saved_{};
  void (*old_handler_)(int) = nullptr;
};

TEST_F(WriteTags, AFailedWriteLeavesTheSongWhole) {
  const fs::path path = song("full.mp3", {"title=Old"});
  const std::string before = read_file(path);
  const std::string cover = "b64:" + base64(encoded_picture(".png", 300, 300));
  // Declared outside the blocks so that the comparisons, and any failure output, run after the
  // limit is lifted; it binds all files the process writes.
  std::vector<std::string> errors;
  {
    // The copy fits; the tag growing by a cover does not.
    FileSizeLimit limit(before.size() + 64);
    errors = write_tags({path.string()}, {.title = "New", .art = cover}).errors;
  }
  EXPECT_EQ(errors, std::vector<std::string>{"full.mp3: " + velmo::os_error_text(EFBIG)});
  {
    FileSizeLimit limit(before.size() / 2);  // not even the copy fits
    errors = write_tags({path.string()}, {.title = "New", .art = "keep"}).errors;
  }
  EXPECT_EQ(errors, std::vector<std::string>{"full.mp3: " + velmo::os_error_text(EFBIG)});
  EXPECT_EQ(read_file(path), before);
  // Stricter than looking for dot files: the song must be the one entry left in the folder.
  for (const auto& entry : fs::directory_iterator(dir_.path())) EXPECT_EQ(entry.path(), path);
}

TEST_F(WriteTags, KeepsModeLinksAndRefusesWhatMayNotBeWritten) {
  const fs::path song_path = song("mode.mp3", {"title=Old"});
  ::chmod(song_path.c_str(), 0640);
  const fs::path link = dir_.path() / "link.mp3";
  fs::create_symlink(song_path, link);
  // Saving through a link must change the song it points to. Replacing the link itself would leave
  // a separate file and the target with its old title.
  EXPECT_EQ(write_tags({link.string()}, {.title = "New", .art = "keep"}).errors, kNone);
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(read_tags(song_path.string())->title, "New");
  struct stat st {};
  ASSERT_EQ(::stat(song_path.c_str(), &st), 0);
  // A replacement file does not get the old one's mode by itself. The mask drops the file-type
  // bits and keeps the permission, set-id and sticky bits.
  EXPECT_EQ(st.st_mode & 07777, 0640u);

  // Comes after the link and mode checks so that those run for root too.
  if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
  ::chmod(song_path.c_str(), 0440);
  const std::string before = read_file(song_path);
  // Putting a new file in place of another needs rights on the folder, not on the file, so a
  // read-only song has to be refused explicitly.
  EXPECT_EQ(write_tags({song_path.string()}, {.title = "Other", .art = "keep"}).errors,
            std::vector<std::string>{"mode.mp3: " + velmo::os_error_text(EACCES)});
  // A song the user may write in a folder that takes no new file: no copy
  // can be made beside it, so it is refused rather than written in place.
  ::chmod(song_path.c_str(), 0640);
  ::chmod(dir_.path().c_str(), 0555);
  // EXPECT lets the test go on after a mismatch to give the folder its write permission back,
  // without which its contents could not be deleted.
  EXPECT_EQ(write_tags({song_path.string()}, {.title = "Other", .art = "keep"}).errors,
            std::vector<std::string>{"mode.mp3: " + velmo::os_error_text(EACCES)});
  ::chmod(dir_.path().c_str(), 0755);
  EXPECT_EQ(read_file(song_path), before);
}

}  // namespace
