#pragma once
// The library watcher: a thread that keeps a table of every watched music
// folder with its modification time and compares it every 2 s; a change
// raises `lib_changes` once per cycle and sets the dirty flag of the DJ
// folder index. `lib_watch` hands the front end a short text that changes
// with the counter and with the DJ database's size-and-time stamps. Folder
// times only: adding, removing or renaming an entry changes its folder's
// time, rewriting a file in place does not.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "util/detached_thread.hpp"
#include "ownlib/watch_fs.hpp"
#include "ownlib/watch_paths.hpp"
#include "util/result.hpp"

namespace velmo::ownlib {

// The DJ database path that `lib_watch` stamps: absent until the watcher is
// started, then kept for the run. The lock covers the copy only.
class WatchedDbPath {
 public:
  void set(std::filesystem::path path);
  std::optional<std::filesystem::path> get() const;

 private:
  mutable std::mutex mutex_;
  std::optional<std::filesystem::path> path_;
};

// The process-wide record, read by the watcher's thread.
WatchedDbPath& watched_db_path();
// Raised by exactly 1 per cycle that saw a change; never reset.
extern std::atomic<uint64_t> lib_changes;

struct WatchLimits {
  std::chrono::milliseconds interval{2000};
  // Every this many cycles the roots are read again.
  uint64_t full_cycle_period = 15;
  // The walk records at most cap + 1 folders; the compare records new ones
  // only while the table holds fewer than cap.
  std::size_t folder_cap = 200000;
};

// Where the watched folders come from, read at each full cycle.
struct WatchSources {
  // The DJ program's "root" and "otf" folders; nothing when its database
  // cannot be read.
  std::function<std::vector<std::string>()> dj_folders;
  // The own music folders in their listed order.
  std::function<std::vector<std::string>()> own_roots;
};

using FolderTable = std::unordered_map<std::string, std::optional<FolderTime>, PathHash, PathEqual>;

struct WatchSnapshot {
  // The root list it was walked from, roots that were no folders included.
  std::vector<std::string> roots;
  // Every watched folder; no time when its metadata could not be read.
  FolderTable folders;
};

// The watcher's loop without its sleep: tests drive cycles by hand.
class LibWatcher {
 public:
  LibWatcher(WatchSources sources, std::atomic<uint64_t>& changes, std::atomic<bool>& dirty, WatchLimits limits = {});

  // One cycle: on cycles 0, 15, 30... (and while there is no snapshot) the
  // roots are read and a changed root list is walked afresh; then the table
  // is compared with the disk.
  void watch_cycle();

  const std::optional<WatchSnapshot>& snapshot() const { return snapshot_; }
  const WatchLimits& limits() const { return limits_; }
  const std::atomic<uint64_t>& changes() const { return *changes_; }

 private:
  void read_roots();
  void walk(std::vector<std::string> roots);
  void compare();

  WatchSources sources_;
  std::atomic<uint64_t>* changes_;
  std::atomic<bool>* dirty_;
  WatchLimits limits_;
  uint64_t cycle_ = 0;
  std::optional<WatchSnapshot> snapshot_;
};

// Told on the watcher's thread that the change text is not the one it last
// told of, so the pages ask for it then rather than at every turn.
using WatchTextChanged = std::function<void()>;

// Records `dj_db` in `record`, then starts the watcher on a thread of its own
// that never ends: its first cycle at once, so that the folders are on
// record before the page reads the listing (a song added right after that
// is then a change), and each next one an interval later; after each cycle
// `changed` is told when the change text moved. Says why when the thread
// cannot start; `record` keeps the path either way.
Status start_lib_watcher(const std::filesystem::path& dj_db, LibWatcher watcher,
                         WatchedDbPath& record = watched_db_path(), const ThreadStarter& start = start_detached,
                         WatchTextChanged changed = {});

// The change text: the counter alone while no DJ database path is recorded,
// else "{counter}|{stamp of the database}|{stamp of its -wal file}".
std::string lib_watch_text(const WatchedDbPath& path = watched_db_path(),
                           const std::atomic<uint64_t>& changes = lib_changes);

// One turn of the watcher's thread without its sleep: a cycle, then
// `changed` told when the change text differs from `last_told`, which it
// then becomes.
void watch_turn(LibWatcher& watcher, const WatchedDbPath& record, std::string& last_told,
                const WatchTextChanged& changed);

}  // namespace velmo::ownlib
