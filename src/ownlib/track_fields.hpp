#pragma once
// The descriptive values of one song's row: read from its tags and audio
// properties, with title and artist filled from the file name where the tags
// leave them blank. Never fails: an unreadable file still gets a full record.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace velmo::ownlib {

struct TrackFields {
  std::string title;
  std::string artist;
  std::string album;
  std::string genre;
  double bpm = 0;      // 0 when absent, unparsable or not finite
  std::string mkey;    // musical key as written in the file
  double dur = 0;      // seconds; 0 when the file cannot be read
  int64_t year = 0;    // 0 when absent
  std::string folder;  // the name of the folder holding the file
};

TrackFields read_track_fields(const std::string& path);

// The artist candidate (possibly empty) and the title candidate of a file
// name without its extension: "01 - Artist - Title" gives Artist and Title.
std::pair<std::string, std::string> artist_title_from_stem(std::string_view stem);

// A whole text as a decimal number ("128.5", " 1e2 "); 0 when it does not
// parse or is not finite.
double parse_bpm(std::string_view text);

// Four ASCII digits after leading white space ("2004-05-01"); else 0.
int64_t parse_year(std::string_view text);

}  // namespace velmo::ownlib
