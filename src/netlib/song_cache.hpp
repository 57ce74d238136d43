#pragma once
// The song cache: the folder "server-cache" in the data folder, where the
// joined server's songs are copied before they play.
#include <cstdint>
#include <filesystem>

namespace velmo::netlib {

inline std::filesystem::path cache_folder(const std::filesystem::path& data_dir) { return data_dir / "server-cache"; }

// The sizes of the regular files directly in the cache folder (downloads
// under way included; links, folders and what is inside them not); 0 when
// the folder cannot be listed.
uint64_t cache_bytes(const std::filesystem::path& data_dir);

}  // namespace velmo::netlib
