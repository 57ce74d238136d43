/*
 * Consumes the address from the front: fixed prefix, optional port, then a check of what remains.
 */
#include "util/loopback_url.hpp"

#include <algorithm>

namespace velmo {

bool is_loopback_http_url(std::string_view url, bool path_allowed) {
  constexpr std::string_view kLoopback = "http://127.0.0.1";
  if (!url.starts_with(kLoopback)) return false;
  url.remove_prefix(kLoopback.size());
  if (url.starts_with(':')) {
    url.remove_prefix(1);
    const auto end = std::find_if(url.begin(), url.end(), [](char c) { return c < '0' || c > '9'; });
    const auto digits = static_cast<size_t>(end - url.begin());
    if (digits == 0 || digits > 5) return false;
    url.remove_prefix(digits);
  }
  return url.empty() || (path_allowed && url.starts_with('/'));
}

}  // namespace velmo
