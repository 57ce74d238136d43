#pragma once
// Reading one audio file through the tag library: its length and the texts of
// the items the track fields are made from, taken from one chosen tag. Files
// are opened through the tag layer's one extension table, read-only.
#include <optional>
#include <string>

namespace velmo::ownlib {

// The first item of each key in the chosen tag, when that item holds text
// (untrimmed); nothing when the item is missing or holds something else.
struct TagTexts {
  std::optional<std::string> title;
  std::optional<std::string> artist;
  std::optional<std::string> album_artist;
  std::optional<std::string> album;
  std::optional<std::string> genre;
  std::optional<std::string> year;
  std::optional<std::string> recording_date;
  std::optional<std::string> bpm;        // the decimal BPM item
  std::optional<std::string> whole_bpm;  // the whole-number one (TBPM, "tmpo")
  std::optional<std::string> initial_key;
};

struct AudioFileRead {
  double duration = 0;           // seconds
  std::optional<TagTexts> tag;   // nothing when the file has no tag at all
};

// Nothing when the file cannot be opened or read as the type its extension
// names, or when no reader exists for that type.
std::optional<AudioFileRead> read_audio_file(const std::string& path);

}  // namespace velmo::ownlib
