#include "media/asset_route.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <string>

#include "media/route_path.hpp"
#include "util/file_types.hpp"
#include "util/percent_decode.hpp"

namespace velmo::media {

MediaReply serve_asset(const MediaRequest& request) {
  // The path is one encoded segment; a page that left its slashes unencoded
  // is served as well.
  std::string_view encoded = request.rest;
  if (encoded.starts_with('/')) encoded.remove_prefix(1);
  const auto path = percent_decode(encoded);
  if (!path || !is_route_path(*path) || !path->starts_with('/')) return MediaBody{400};

  // Non-blocking, so that a named pipe given as a path cannot hold the thread.
  UniqueFd fd(::open(path->c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!fd) return MediaBody{errno == EACCES ? 403u : 404u};
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return MediaBody{404};
  return MediaFile{std::move(fd), std::string(media_content_type(*path))};
}

}  // namespace velmo::media
