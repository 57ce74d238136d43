#pragma once
// The playlist's HTML export, written where the desktop keeps downloads, as
// a browser saves a download: under its own name, numbered when that name
// is taken, never over a file that is there.
#include <filesystem>
#include <string_view>

#include "util/result.hpp"

namespace velmo::shell {

inline constexpr std::string_view kHtmlPlaylistName = "VELMO Playlist";

// The desktop's downloads folder (the user's folder setting), else the home
// folder; "unknown path" when there is neither.
Result<std::filesystem::path> downloads_folder();

// Writes `html` into `folder` as "VELMO Playlist.html", or
// "VELMO Playlist (n).html" with the first n from 1 whose name is free.
// Answers the file's path.
Result<std::filesystem::path> save_html_playlist(const std::filesystem::path& folder, std::string_view html);

}  // namespace velmo::shell
