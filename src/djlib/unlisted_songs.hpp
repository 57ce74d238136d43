#pragma once
// Songs in the DJ program's two music folders ("otf" and "root") that its
// database does not list yet. The folders are indexed at most every 45 s
// (sooner when the library watcher sets `lib_dirty`), and a row built from a
// file's tags is kept for as long as the file's last-write time stays.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "records/row.hpp"
#include "util/caseless_text_set.hpp"

namespace velmo::djlib {

// Set by the library watcher when something in the music folders changed;
// the next listing then rebuilds the folder index.
extern std::atomic<bool> lib_dirty;

// One of the 13 audio extensions, in any case.
bool is_dj_audio_file(const std::filesystem::path& path);

// Appends the audio files under `folder` (down to 12 folder levels, no
// "_duplicates" folders) whose lower-cased path text is not yet in `seen`.
void walk_dj_folder(const std::filesystem::path& folder, std::unordered_set<std::string>& seen,
                    std::vector<std::filesystem::path>& list);

// The row of one unlisted file, from its primary tag (else its first), its
// length and its name.
records::Row read_unlisted_row(const std::filesystem::path& path, const std::string& text, int64_t mtime);

class UnlistedSongs {
 public:
  using RowReader = std::function<records::Row(const std::filesystem::path&, const std::string&, int64_t)>;
  explicit UnlistedSongs(RowReader reader = read_unlisted_row) : reader_(std::move(reader)) {}

  // The index's file list, rebuilt first when it is older than 45 s at `now`
  // (Unix seconds) or when `lib_dirty` was set.
  std::vector<std::filesystem::path> refresh_index(const std::string& root, const std::string& otf, int64_t now);

  // The rows of the indexed files whose path text is not in `known`, the
  // first 5000 of them, less those written within 10 s of `now`.
  std::vector<records::Row> rows(const std::string& root, const std::string& otf, const CaselessTextSet& known,
                                 int64_t now);

 private:
  RowReader reader_;
  std::mutex index_mutex_;
  int64_t built_at_ = 0;
  std::vector<std::filesystem::path> index_;
  std::mutex cache_mutex_;
  std::unordered_map<std::string, std::pair<int64_t, records::Row>> cache_;
};

// The most unlisted songs a listing takes.
inline constexpr size_t kMostUnlistedSongs = 5000;

// The process-wide index and row cache at the system clock's time.
std::vector<records::Row> unlisted_dj_rows(const std::string& root, const std::string& otf,
                                           const CaselessTextSet& known);

}  // namespace velmo::djlib
