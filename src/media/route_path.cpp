/*
 * Rejects a decoded path that is empty or holds a NUL anywhere.
 */
#include "media/route_path.hpp"

namespace velmo::media {

bool is_route_path(std::string_view decoded_path) {
  return !decoded_path.empty() && decoded_path.find('\0') == std::string_view::npos;
}

}  // namespace velmo::media
