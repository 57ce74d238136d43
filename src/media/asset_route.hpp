#pragma once
// The file-asset role of the media server: "/asset/{path}" serves the file at
// that absolute path, percent-encoded as one URI component. Every path of the
// computer is admitted: the pages play songs and show covers and skins from
// any folder the user picks.
#include <string_view>

#include "media/media_server.hpp"

namespace velmo::media {

inline constexpr std::string_view kAssetRoute = "asset";

MediaReply serve_asset(const MediaRequest& request);

}  // namespace velmo::media
