#pragma once
// The one check every route makes of the path it was handed, once decoded:
// the system would read a name only up to a NUL and so open another file
// than the one asked for, and an empty name is none at all.
#include <string_view>

namespace velmo::media {

bool is_route_path(std::string_view decoded_path);

}  // namespace velmo::media
