#pragma once
// The joined server's songs and covers for the pages, as two routes of the
// media server: "/s?p={path}" answers the song, "/c?p={path}" its cover. A
// path that names a local file is served from this computer in every mode;
// any other path takes the server's way: the song cache, or the cover cache
// ("server-cache/covers/{key}.img", where an empty file records "no cover"
// for one day).
#include <string>
#include <string_view>

#include "media/media_server.hpp"

namespace velmo::netlib {

class NetClient;

inline constexpr std::string_view kSongRoute = "s";
inline constexpr std::string_view kCoverRoute = "c";

// The answer while the media server's room for server downloads is full:
// the other half stays for local files and page assets.
inline constexpr std::string_view kTooManyDownloads = "too many server songs and covers are downloading at once";

// Pictures read whole are bounded: a larger file or answer counts as none.
inline constexpr size_t kCoverLimit = size_t{32} << 20;

// The decoded "p" of a query: the first piece (split at "&") that begins with
// "p="; "%XX" (a "+" may sign a single digit) gives a byte, any other "%" stays,
// "+" is a space; invalid UTF-8 becomes U+FFFD. "" without such a piece.
std::string song_path_of_query(std::string_view query);

// By the requested path's extension, also when a cached copy is served.
std::string_view song_content_type(std::string_view song_path);

// PNG, GIF and WEBP by their signatures; JPEG for anything else.
std::string_view cover_content_type(std::string_view bytes);

media::MediaReply serve_song(NetClient& client, const media::MediaRequest& request);
media::MediaReply serve_cover(NetClient& client, const media::MediaRequest& request);

}  // namespace velmo::netlib
