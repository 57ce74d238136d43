#pragma once
// One edit for a list of songs, as the tag editor sends it: each text field
// replaces or clears that field, an absent one leaves it alone; "art" says
// what happens to the cover.
#include <array>
#include <optional>
#include <string>

namespace velmo::tagedit {

struct TagChange {
  std::optional<std::string> title;
  std::optional<std::string> artist;
  std::optional<std::string> album;
  std::optional<std::string> album_artist;
  std::optional<std::string> genre;
  std::optional<std::string> year;
  std::optional<std::string> track;
  // "file:<path>", "b64:<base64>", "remove", or anything else to keep.
  std::string art;
};

// The JSON keys in the record's order; an array form gives them by position.
inline constexpr std::array<const char*, 8> kTagChangeKeys = {"title", "artist", "album", "album_artist",
                                                              "genre", "year",   "track", "art"};

}  // namespace velmo::tagedit
