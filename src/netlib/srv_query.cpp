/*
 * Turns a request's query into the song path it names and picks content types for the answers: a
 * song's from its extension, a cover's from its first bytes.
 */
#include "netlib/srv_query.hpp"

#include "netlib/song_cache.hpp"
#include "util/percent_decode.hpp"
#include "util/utf8.hpp"

namespace velmo::netlib {

std::string song_path_of_query(std::string_view query) {
  std::string_view raw;
  bool found = false;
  // The bound is inclusive and start moves past each "&", so an empty query is one empty piece and
  // the loop still ends. For "a=1&p=x" the pieces are bytes 0 to 2 and 4 to 6.
  for (size_t start = 0; start <= query.size() && !found;) {
    const size_t end = std::min(query.find('&', start), query.size());
    const std::string_view piece = query.substr(start, end - start);
    if (piece.starts_with("p=")) {
      raw = piece.substr(2);
      found = true;
    }
    start = end + 1;
  }
  // The pages encode the path whole; a malformed escape is no path of theirs.
  const auto bytes = percent_decode(raw, PlusSign::Space);
  return bytes ? to_valid_utf8(*bytes) : std::string();
}

std::string_view song_content_type(std::string_view song_path) {
  // "bin" for a name without an extension falls to the default.
  const std::string ext = cache_extension(song_path);
  if (ext == "flac") return "audio/flac";
  if (ext == "opus" || ext == "ogg") return "audio/ogg";
  if (ext == "mp3") return "audio/mpeg";
  if (ext == "m4a" || ext == "aac" || ext == "mp4") return "audio/mp4";
  if (ext == "wav") return "audio/wav";
  return "application/octet-stream";
}

std::string_view cover_content_type(std::string_view bytes) {
  if (bytes.starts_with("\x89PNG")) return "image/png";
  if (bytes.starts_with("GIF")) return "image/gif";
  // substr throws when it starts past the end, so the size is tested first.
  if (bytes.size() >= 13 && bytes.substr(8, 4) == "WEBP") return "image/webp";
  return "image/jpeg";
}

}  // namespace velmo::netlib
