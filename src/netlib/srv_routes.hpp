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
#include "netlib/srv_query.hpp"

namespace velmo::netlib {

class NetClient;

inline constexpr std::string_view kSongRoute = "s";
inline constexpr std::string_view kCoverRoute = "c";

// The answer while the media server's room for server downloads is full:
// the other half stays for local files and page assets.
inline constexpr std::string_view kTooManyDownloads = "too many server songs and covers are downloading at once";

// Pictures read whole are bounded: a larger file or answer counts as none.
inline constexpr size_t kCoverLimit = size_t{32} << 20;

media::MediaReply serve_song(NetClient& client, const media::MediaRequest& request);
media::MediaReply serve_cover(NetClient& client, const media::MediaRequest& request);

}  // namespace velmo::netlib
