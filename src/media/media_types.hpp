#pragma once
#include <string_view>

namespace velmo::media {

// The Content-Type of a song, picture or skin file served to the pages,
// chosen by the file name's extension (any case); "application/octet-stream"
// for anything else.
std::string_view media_content_type(std::string_view path);

}  // namespace velmo::media
