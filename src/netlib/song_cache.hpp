#pragma once
// The song cache: the folder "server-cache" in the data folder, where the
// joined server's songs are copied before they play. A copy is named
// "{key}-{mtime}-{size}.{ext}", so a song that changed on the server gets a
// new name; file times record the last use, and the oldest copies go first
// when the cache outgrows its limit.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "util/result.hpp"

namespace velmo::netlib {

inline std::filesystem::path cache_folder(const std::filesystem::path& data_dir) { return data_dir / "server-cache"; }

// The sizes of the regular files directly in the cache folder (downloads
// under way included; links, folders and what is inside them not); 0 when
// the folder cannot be listed.
uint64_t cache_bytes(const std::filesystem::path& data_dir);

// 16 lower-case hex digits of SipHash-1-3 (zero key) over the path's bytes
// followed by 0xFF: names a song's copy and its cover file.
std::string cache_key(std::string_view server_path);
// The number cache_key writes in hexadecimal.
uint64_t cache_hash(std::string_view server_path);

// The lower-cased extension of the path's last component ("/" or "\"
// separated); "bin" when it has none (no dot, a leading dot only, "..").
std::string cache_extension(std::string_view server_path);

// The version stamp of a server file. The numbers only name the copy.
struct FileStat {
  uint64_t mtime = 0;
  uint64_t size = 0;
};

// A key that is missing or not a non-negative integer reads as 0, an answer
// that is not an object as both 0; text that is not JSON fails.
Result<FileStat> read_file_stat(std::string_view body);

// "{key}-{mtime}-{size}.{ext}", the extension "bin" unless it is a plain
// word of ASCII letters and digits other than "part".
std::string cached_name(std::string_view server_path, const FileStat& stat);

// Where a copy is written while it downloads ("{copy}.part"): never a name
// a whole copy could have.
std::filesystem::path download_name(const std::filesystem::path& copy);

// `cache_mb` in bytes; a limit beyond 64 bits stands at the largest number.
uint64_t cache_limit_bytes(uint64_t cache_mb);

// Sets only the last-write time to now; failures are ignored.
void touch_file(const std::filesystem::path& file);

// Deletes the least recently written copies (downloads and folders are never
// counted or deleted) until the rest fits `limit_bytes`, passing over `keep`
// and any copy that cannot be deleted; equal times go in listing order.
void prune_folder(const std::filesystem::path& folder, uint64_t limit_bytes,
                  const std::optional<std::filesystem::path>& keep);

// Key text (a name's first 16 bytes) to the path of the copy, rebuilt from a
// listing of the folder when older than 3 s on its clock or invalidated.
class CacheIndex {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  explicit CacheIndex(Clock now);

  std::map<std::string, std::filesystem::path> entries(const std::filesystem::path& folder);
  // Each key in turn without copying the map: a listing checks thousands.
  void visit_keys(const std::filesystem::path& folder, const std::function<void(std::string_view)>& visit);
  // One key looked up without copying the map: a burst of lookups stays cheap.
  std::optional<std::filesystem::path> find(const std::filesystem::path& folder, const std::string& key);
  void invalidate();

 private:
  // Rebuilds the map when stale; the caller holds the mutex.
  void refresh(const std::filesystem::path& folder);

  Clock now_;
  std::mutex mutex_;
  std::optional<std::chrono::steady_clock::time_point> built_;
  std::map<std::string, std::string> entries_;  // key text to the copy's file name
};

}  // namespace velmo::netlib
