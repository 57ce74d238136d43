#include "netlib/song_cache.hpp"

#include <system_error>

namespace velmo::netlib {

uint64_t cache_bytes(const std::filesystem::path& data_dir) {
  std::error_code ec;
  std::filesystem::directory_iterator it(cache_folder(data_dir), ec);
  uint64_t total = 0;
  for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
    std::error_code entry_ec;
    if (it->symlink_status(entry_ec).type() != std::filesystem::file_type::regular) continue;
    if (const auto size = it->file_size(entry_ec); !entry_ec) total += size;
  }
  return total;
}

}  // namespace velmo::netlib
