#include "ownlib/audio_file.hpp"

#include <sys/stat.h>
#include <taglib/apetag.h>
#include <taglib/flacfile.h>
#include <taglib/id3v1genres.h>
#include <taglib/id3v1tag.h>
#include <taglib/id3v2tag.h>
#include <taglib/infotag.h>
#include <taglib/mp4file.h>
#include <taglib/mpegfile.h>
#include <taglib/opusfile.h>
#include <taglib/textidentificationframe.h>
#include <taglib/tfilestream.h>
#include <taglib/vorbisfile.h>
#include <taglib/wavfile.h>
#include <taglib/xiphcomment.h>

#include <algorithm>
#include <string_view>

#include "ownlib/adts.hpp"
#include "util/file_name.hpp"
#include "util/text.hpp"

namespace velmo::ownlib {

namespace {

// Multi-valued items count as separate items: the first value is the text.
std::string utf8(const TagLib::String& s) { return s.to8Bit(true); }

bool all_digits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// ID3v2 ------------------------------------------------------------------

std::optional<std::string> id3v2_text(const TagLib::ID3v2::Tag& tag, const char* id) {
  const auto& frames = tag.frameList(id);
  if (frames.isEmpty()) return std::nullopt;
  const auto* frame = dynamic_cast<const TagLib::ID3v2::TextIdentificationFrame*>(frames.front());
  if (!frame) return std::nullopt;
  const auto fields = frame->fieldList();
  return fields.isEmpty() ? std::string() : utf8(fields.front());
}

// A genre given as an ID3v1 number ("13", or "(13)" which the library turns
// into "13") stands for that genre's name.
std::optional<std::string> id3v2_genre(const TagLib::ID3v2::Tag& tag) {
  auto genre = id3v2_text(tag, "TCON");
  if (genre && all_digits(*genre) && genre->size() <= 3) {
    const auto name = TagLib::ID3v1::genre(std::stoi(*genre));
    if (!name.isEmpty()) return utf8(name);
  }
  return genre;
}

std::optional<std::string> id3v2_user_text(const TagLib::ID3v2::Tag& tag, std::string_view description) {
  for (const auto* f : tag.frameList("TXXX")) {
    const auto* frame = dynamic_cast<const TagLib::ID3v2::UserTextIdentificationFrame*>(f);
    if (!frame || !equals_ascii_nocase(utf8(frame->description()), description)) continue;
    // The field list starts with the description.
    const auto fields = frame->fieldList();
    return fields.size() < 2 ? std::string() : utf8(fields[1]);
  }
  return std::nullopt;
}

TagTexts from_id3v2(const TagLib::ID3v2::Tag& tag) {
  return {.title = id3v2_text(tag, "TIT2"),
          .artist = id3v2_text(tag, "TPE1"),
          .album_artist = id3v2_text(tag, "TPE2"),
          .album = id3v2_text(tag, "TALB"),
          .genre = id3v2_genre(tag),
          .year = id3v2_text(tag, "TYER"),
          .recording_date = id3v2_text(tag, "TDRC"),
          .bpm = id3v2_user_text(tag, "BPM"),
          .initial_key = id3v2_text(tag, "TKEY")};
}

// ID3v1 ------------------------------------------------------------------

std::optional<std::string> non_empty(const TagLib::String& s) {
  if (s.isEmpty()) return std::nullopt;
  return utf8(s);
}

TagTexts from_id3v1(const TagLib::ID3v1::Tag& tag) {
  return {.title = non_empty(tag.title()),
          .artist = non_empty(tag.artist()),
          .album = non_empty(tag.album()),
          .genre = non_empty(tag.genre()),
          .year = tag.year() ? std::optional(std::to_string(tag.year())) : std::nullopt};
}

// APE --------------------------------------------------------------------

std::optional<std::string> ape_text(const TagLib::APE::Tag& tag, const char* key) {
  const auto& items = tag.itemListMap();
  const auto it = items.find(key);
  if (it == items.end() || it->second.type() != TagLib::APE::Item::Text) return std::nullopt;
  const auto values = it->second.values();
  return values.isEmpty() ? std::string() : utf8(values.front());
}

TagTexts from_ape(const TagLib::APE::Tag& tag) {
  return {.title = ape_text(tag, "TITLE"),
          .artist = ape_text(tag, "ARTIST"),
          .album_artist = ape_text(tag, "ALBUM ARTIST"),
          .album = ape_text(tag, "ALBUM"),
          .genre = ape_text(tag, "GENRE"),
          .year = ape_text(tag, "YEAR"),
          .bpm = ape_text(tag, "BPM"),
          .initial_key = ape_text(tag, "INITIALKEY")};
}

// Vorbis comments ----------------------------------------------------------

std::optional<std::string> xiph_text(const TagLib::Ogg::XiphComment& tag, const char* key) {
  const auto& fields = tag.fieldListMap();
  const auto it = fields.find(key);
  if (it == fields.end() || it->second.isEmpty()) return std::nullopt;
  return utf8(it->second.front());
}

TagTexts from_xiph(const TagLib::Ogg::XiphComment& tag) {
  return {.title = xiph_text(tag, "TITLE"),
          .artist = xiph_text(tag, "ARTIST"),
          .album_artist = xiph_text(tag, "ALBUMARTIST"),
          .album = xiph_text(tag, "ALBUM"),
          .genre = xiph_text(tag, "GENRE"),
          .year = xiph_text(tag, "YEAR"),
          .recording_date = xiph_text(tag, "DATE"),
          .bpm = xiph_text(tag, "BPM"),
          .initial_key = xiph_text(tag, "INITIALKEY")};
}

// MP4 item list -------------------------------------------------------------

// Items that hold no text (numbers, pictures, binary data) give an empty list.
std::optional<std::string> mp4_text(const TagLib::MP4::Item& item) {
  const auto values = item.toStringList();
  if (values.isEmpty()) return std::nullopt;
  return utf8(values.front());
}

// The tempo and key are free-form items ("----:com.apple.iTunes:BPM"), whose
// names writers spell in either case; the integer "tmpo" item is not read.
TagTexts from_mp4(const TagLib::MP4::Tag& tag) {
  TagTexts texts;
  std::optional<int> genre_number;
  for (const auto& [key, item] : tag.itemMap()) {
    // Atom names are Latin-1: "\251" is the copyright sign.
    if (key == "\251nam") texts.title = mp4_text(item);
    if (key == "\251ART") texts.artist = mp4_text(item);
    if (key == "aART") texts.album_artist = mp4_text(item);
    if (key == "\251alb") texts.album = mp4_text(item);
    if (key == "\251gen") texts.genre = mp4_text(item);
    if (key == "gnre") genre_number = item.toInt();
    if (key == "\251day") texts.recording_date = mp4_text(item);
    const std::string name = utf8(key);
    if (equals_ascii_nocase(name, "----:com.apple.iTunes:BPM") && !texts.bpm) texts.bpm = mp4_text(item);
    if (equals_ascii_nocase(name, "----:com.apple.iTunes:initialkey") && !texts.initial_key)
      texts.initial_key = mp4_text(item);
  }
  // "gnre" holds an ID3v1 genre number plus one.
  if (!texts.genre && genre_number && *genre_number > 0)
    texts.genre = non_empty(TagLib::ID3v1::genre(*genre_number - 1));
  return texts;
}

// Opening by type ------------------------------------------------------------

double length_of(const TagLib::AudioProperties* properties) {
  return properties ? properties->lengthInMilliseconds() / 1000.0 : 0.0;
}

std::optional<AudioFileRead> read_mpeg(TagLib::IOStream& stream, bool adts, const std::string& path) {
  // Raw AAC has no MPEG audio frames, so the class reads only its tags and
  // the length comes from our own frame walk.
  TagLib::MPEG::File file(&stream, TagLib::ID3v2::FrameFactory::instance(), !adts);
  if (!file.isValid()) return std::nullopt;
  AudioFileRead read{.duration = adts ? adts_duration(path).value_or(0) : length_of(file.audioProperties())};
  if (file.hasID3v2Tag()) read.tag = from_id3v2(*file.ID3v2Tag());
  else if (file.hasAPETag()) read.tag = from_ape(*file.APETag());
  else if (file.hasID3v1Tag()) read.tag = from_id3v1(*file.ID3v1Tag());
  return read;
}

std::optional<AudioFileRead> read_flac(TagLib::IOStream& stream) {
  TagLib::FLAC::File file(&stream, TagLib::ID3v2::FrameFactory::instance());
  if (!file.isValid()) return std::nullopt;
  AudioFileRead read{.duration = length_of(file.audioProperties())};
  if (file.hasXiphComment()) read.tag = from_xiph(*file.xiphComment());
  else if (file.hasID3v2Tag()) read.tag = from_id3v2(*file.ID3v2Tag());
  else if (file.hasID3v1Tag()) read.tag = from_id3v1(*file.ID3v1Tag());
  return read;
}

template <class OggFile>
std::optional<AudioFileRead> read_ogg(TagLib::IOStream& stream) {
  OggFile file(&stream);
  if (!file.isValid()) return std::nullopt;
  AudioFileRead read{.duration = length_of(file.audioProperties())};
  if (const auto* comment = file.tag()) read.tag = from_xiph(*comment);
  return read;
}

std::optional<AudioFileRead> read_mp4(TagLib::IOStream& stream) {
  TagLib::MP4::File file(&stream);
  if (!file.isValid()) return std::nullopt;
  AudioFileRead read{.duration = length_of(file.audioProperties())};
  if (file.hasMP4Tag()) read.tag = from_mp4(*file.tag());
  return read;
}

std::optional<AudioFileRead> read_wav(TagLib::IOStream& stream) {
  TagLib::RIFF::WAV::File file(&stream);
  if (!file.isValid()) return std::nullopt;
  AudioFileRead read{.duration = length_of(file.audioProperties())};
  if (file.hasID3v2Tag()) {
    read.tag = from_id3v2(*file.ID3v2Tag());
  } else if (file.hasInfoTag()) {
    const auto& info = *file.InfoTag();
    const auto field = [&](const char* id) { return non_empty(info.fieldText(id)); };
    read.tag = TagTexts{.title = field("INAM"),
                        .artist = field("IART"),
                        .album = field("IPRD"),
                        .genre = field("IGNR"),
                        .recording_date = field("ICRD")};
  }
  return read;
}

}  // namespace

std::optional<AudioFileRead> read_audio_file(const std::string& path) {
  const std::string ext = ascii_lower(extension_of(path));
  // WebM has no tag reader: its fields come from the file name.
  if (ext == "webm") return std::nullopt;
  // Only regular files: opening a named pipe or a device that carries an
  // audio name would wait for a writer or read without end.
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  // Read-only, so reading a song never looks like a write to a folder watcher.
  TagLib::FileStream stream(path.c_str(), true);
  if (!stream.isOpen()) return std::nullopt;
  if (ext == "mp3") return read_mpeg(stream, false, path);
  if (ext == "aac") return read_mpeg(stream, true, path);
  if (ext == "flac") return read_flac(stream);
  if (ext == "ogg") return read_ogg<TagLib::Ogg::Vorbis::File>(stream);
  if (ext == "opus") return read_ogg<TagLib::Ogg::Opus::File>(stream);
  if (ext == "m4a") return read_mp4(stream);
  if (ext == "wav") return read_wav(stream);
  return std::nullopt;
}

}  // namespace velmo::ownlib
