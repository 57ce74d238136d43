#pragma once
// The background lyrics scan: one song at a time, skipping those settled by
// the done list and the miss table, looking the rest up gently, with its
// progress in one record behind one mutex.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "lyrics/lookup.hpp"
#include "lyrics/lyrics_files.hpp"
#include "util/result.hpp"

namespace velmo::lyrics {

// One song handed to the scan.
struct ScanItem {
  std::string path;
  std::string artist;
  std::string title;
  std::string album;
  double duration = 0;
};

struct LyricsScanState {
  bool running = false;
  uint64_t total = 0;
  uint64_t done = 0;
  uint64_t had = 0;
  uint64_t found = 0;
  uint64_t missed = 0;
  uint64_t failed = 0;
  std::string current;
  std::string msg;
};

std::string scan_state_json(const LyricsScanState& state);

inline constexpr int64_t kMissLifetimeS = 7776000;  // 90 days

// What the worker reaches outside itself: the lookup (path, artist, title,
// album, duration), the clock in Unix seconds, and the pauses.
struct ScanEnv {
  std::function<LookupResult<LyricsResult>(const std::string&, const std::string&, const std::string&,
                                           const std::string&, double)>
      lookup;
  std::function<int64_t()> unix_now;
  std::function<void(std::chrono::milliseconds)> sleep;
  // Starts the scan thread (never joined); fails with the system's text.
  std::function<Status(std::function<void()>)> start_thread;
};

// The production clock, sleeper and a detached thread.
ScanEnv system_scan_env(decltype(ScanEnv::lookup) lookup);

class LyricsScan {
 public:
  // Refuses "The lyrics scan is already running", or "could not start the
  // lyrics scan ({})" when no thread could be made (the record is then not
  // left running).
  Status start(const std::filesystem::path& data_folder, std::vector<ScanItem> items, ScanEnv env);
  void stop() { stop_.store(true); }
  LyricsScanState state() const;

  // The whole scan, on the calling thread; `start` runs it on its own.
  void work(const std::filesystem::path& miss_file, const std::vector<ScanItem>& items, const ScanEnv& env);

 private:
  template <class Change>
  void update(Change change) {
    std::lock_guard lock(mutex_);
    change(state_);
  }
  mutable std::mutex mutex_;
  LyricsScanState state_;
  std::atomic<bool> stop_{false};
};

// The one scan of the process.
LyricsScan& lyrics_scan();

// The two files in the data folder; missing or malformed ones count as empty.
using DoneList = std::unordered_set<std::string>;
using MissTable = std::unordered_map<std::string, uint64_t>;
DoneList load_scan_done(const std::filesystem::path& file);
MissTable load_lyrics_misses(const std::filesystem::path& file);

}  // namespace velmo::lyrics
