/*
 * Opens an audio file through the tag layer and returns its length with the texts of one chosen
 * tag. The length is taken first and does not depend on a tag being found.
 */
#include "ownlib/audio_file.hpp"

#include <taglib/audioproperties.h>
#include <taglib/tfile.h>

#include "ownlib/adts.hpp"
#include "tagedit/tags.hpp"

namespace velmo::ownlib {

namespace {

using tagedit::ItemKey;

TagTexts texts_of(const tagedit::Tag& tag) {
  return {.title = tag.first_text(ItemKey::Title),
          .artist = tag.first_text(ItemKey::Artist),
          .album_artist = tag.first_text(ItemKey::AlbumArtist),
          .album = tag.first_text(ItemKey::Album),
          .genre = tag.first_text(ItemKey::Genre),
          .year = tag.first_text(ItemKey::Year),
          .recording_date = tag.first_text(ItemKey::RecordingDate),
          .bpm = tag.first_text(ItemKey::Bpm),
          .whole_bpm = tag.first_text(ItemKey::WholeBpm),
          .initial_key = tag.first_text(ItemKey::InitialKey)};
}

double length_of(const tagedit::TagFile& file, const std::string& path) {
  if (file.type() == tagedit::FileType::Aac) return adts_duration(path).value_or(0);
  const auto* properties = file.file().audioProperties();
  return properties ? properties->lengthInMilliseconds() / 1000.0 : 0.0;
}

}  // namespace

std::optional<AudioFileRead> read_audio_file(const std::string& path) {
  // WebM has no reader: its fields come from the file name.
  const auto file = tagedit::open_tag_file(path);
  if (!file) return std::nullopt;
  AudioFileRead read{.duration = length_of(*file, path)};
  const auto tags = tagedit::read_tag_list(*file, tagedit::Pictures::Skip);
  // Without a chosen tag read.tag stays empty; a tag that has none of these items still sets it,
  // with every field empty.
  if (const auto* tag = tagedit::choose_tag(tags, file->type())) read.tag = texts_of(*tag);
  return read;
}

}  // namespace velmo::ownlib
