#include "media/asset_route.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <optional>
#include <string>

#include "media/media_types.hpp"

namespace velmo::media {

namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Strict: every "%" must start two hex digits; "+" stays "+".
std::optional<std::string> decode_path(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out.push_back(text[i]);
      continue;
    }
    if (i + 2 >= text.size()) return std::nullopt;
    const int hi = hex_value(text[i + 1]);
    const int lo = hex_value(text[i + 2]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out.push_back(char(hi * 16 + lo));
    i += 2;
  }
  return out;
}

}  // namespace

MediaReply serve_asset(const MediaRequest& request) {
  // The path is one encoded segment; a page that left its slashes unencoded
  // is served as well.
  std::string_view encoded = request.rest;
  if (encoded.starts_with('/')) encoded.remove_prefix(1);
  const auto path = decode_path(encoded);
  if (!path || !path->starts_with('/') || path->find('\0') != std::string::npos) return MediaBody{400};

  // Non-blocking, so that a named pipe given as a path cannot hold the thread.
  UniqueFd fd(::open(path->c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!fd) return MediaBody{errno == EACCES ? 403u : 404u};
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return MediaBody{404};
  return MediaFile{std::move(fd), std::string(media_content_type(*path))};
}

}  // namespace velmo::media
