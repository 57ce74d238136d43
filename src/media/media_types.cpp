/*
 * Matches the lower-cased text after the last dot of the last path segment against a fixed table,
 * so a dot in a directory name never counts.
 */
#include "media/media_types.hpp"

#include <string>
#include <utility>

namespace velmo::media {

std::string_view media_content_type(std::string_view path) {
  static constexpr std::pair<std::string_view, std::string_view> kTypes[] = {
      {"mp3", "audio/mpeg"},   {"flac", "audio/flac"},  {"ogg", "audio/ogg"},       {"oga", "audio/ogg"},
      {"opus", "audio/ogg"},   {"wav", "audio/wav"},    {"m4a", "audio/mp4"},       {"mp4", "audio/mp4"},
      {"aac", "audio/aac"},    {"webm", "audio/webm"},  {"jpg", "image/jpeg"},      {"jpeg", "image/jpeg"},
      {"png", "image/png"},    {"gif", "image/gif"},    {"webp", "image/webp"},     {"bmp", "image/bmp"},
      {"wsz", "application/zip"}, {"zip", "application/zip"},
  };
  const size_t slash = path.find_last_of('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const size_t dot = name.rfind('.');
  // A name whose only dot comes first has no extension: ".mp3" gets the generic type, while
  // "a.b.MP3" gets "audio/mpeg". A trailing dot leaves an empty extension, which matches no entry.
  if (dot == std::string_view::npos || dot == 0) return "application/octet-stream";
  std::string ext(name.substr(dot + 1));
  for (char& c : ext)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  for (const auto& [known, type] : kTypes)
    if (ext == known) return type;
  return "application/octet-stream";
}

}  // namespace velmo::media
