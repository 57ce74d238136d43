#pragma once
// What a song or cover request of the media server asks for a music
// server's file: the path in its query, and the content types its answer
// is given.
#include <string>
#include <string_view>

namespace velmo::netlib {

// The decoded "p" of a query: the first piece (split at "&") that begins with
// "p=", percent-decoded with "+" as a space; invalid UTF-8 becomes U+FFFD.
// "" without such a piece and when an escape is malformed.
std::string song_path_of_query(std::string_view query);

// By the requested path's extension, also when a cached copy is served.
std::string_view song_content_type(std::string_view song_path);

// PNG, GIF and WEBP by their signatures; JPEG for anything else.
std::string_view cover_content_type(std::string_view bytes);

}  // namespace velmo::netlib
