#include "ownlib/watcher.hpp"

#include <fmt/format.h>

#include <thread>
#include <utility>

namespace velmo::ownlib {

WatchedDbPath& watched_db_path() {
  // Never destroyed: the watcher's detached thread may still read it while
  // the process ends.
  static auto* record = new WatchedDbPath;
  return *record;
}
std::atomic<uint64_t> lib_changes{0};

void WatchedDbPath::set(std::filesystem::path path) {
  const std::lock_guard lock(mutex_);
  path_ = std::move(path);
}

std::optional<std::filesystem::path> WatchedDbPath::get() const {
  const std::lock_guard lock(mutex_);
  return path_;
}

LibWatcher::LibWatcher(WatchSources sources, std::atomic<uint64_t>& changes, std::atomic<bool>& dirty,
                       WatchLimits limits)
    : sources_(std::move(sources)), changes_(&changes), dirty_(&dirty), limits_(limits) {}

void LibWatcher::watch_cycle() {
  const bool quick = snapshot_ && limits_.full_cycle_period != 0 && cycle_ % limits_.full_cycle_period != 0;
  if (!quick) read_roots();
  ++cycle_;
  compare();
}

// A new root list is walked afresh without counting a change: it tells of a
// setting or a root that changed, not of the folders' contents. A list that
// is only shorter because a source could not be read this time is walked
// too, and the whole list again once it reads.
void LibWatcher::read_roots() {
  std::vector<std::string> candidates = sources_.dj_folders ? sources_.dj_folders() : std::vector<std::string>{};
  if (sources_.own_roots) {
    auto own = sources_.own_roots();
    candidates.insert(candidates.end(), std::make_move_iterator(own.begin()), std::make_move_iterator(own.end()));
  }
  auto roots = effective_roots(candidates);
  if (!snapshot_ || !same_root_list(roots, snapshot_->roots)) walk(std::move(roots));
}

void LibWatcher::walk(std::vector<std::string> roots) {
  FolderTable folders;
  std::vector<std::string> stack;
  for (const auto& root : roots)
    if (is_folder_now(root)) stack.push_back(root);
  // Depth first, the last root and the last listed subfolder first.
  while (!stack.empty()) {
    std::string path = std::move(stack.back());
    stack.pop_back();
    if (folders.contains(path) || folders.size() > limits_.folder_cap) continue;
    // The time is read before the listing: an entry added in between then
    // shows as a change at the next compare instead of going unseen.
    const auto time = modification_time(path);
    auto subfolders = list_subfolders(path);
    folders.emplace(std::move(path), time);
    stack.insert(stack.end(), std::make_move_iterator(subfolders.begin()),
                 std::make_move_iterator(subfolders.end()));
  }
  snapshot_ = WatchSnapshot{std::move(roots), std::move(folders)};
}

void LibWatcher::compare() {
  if (!snapshot_) return;
  FolderTable& folders = snapshot_->folders;
  std::vector<std::string> changed;

  // A folder that is gone leaves quietly: its parent's time tells of it.
  for (auto it = folders.begin(); it != folders.end();) {
    const auto now = modification_time(it->first);
    if (!now) {
      it = folders.erase(it);
      continue;
    }
    if (it->second != now) {
      it->second = now;
      changed.push_back(it->first);
    }
    ++it;
  }

  // Roots that were no folders before; the cap does not hold them back.
  for (const auto& root : snapshot_->roots) {
    if (folders.contains(root) || !is_folder_now(root)) continue;
    folders.emplace(root, modification_time(root));
    changed.push_back(root);
  }

  // New folders are looked into in the same cycle, so a whole new tree is
  // recorded at once. The list grows while it is read.
  for (std::size_t i = 0; i < changed.size(); ++i) {
    for (auto& sub : list_subfolders(changed[i])) {
      if (folders.contains(sub) || folders.size() >= limits_.folder_cap) continue;
      const auto time = modification_time(sub);
      folders.emplace(sub, time);
      changed.push_back(std::move(sub));
    }
  }

  if (!changed.empty()) {
    changes_->fetch_add(1);
    dirty_->store(true);
  }
}

Status start_lib_watcher(const std::filesystem::path& dj_db, LibWatcher watcher, WatchedDbPath& record,
                         const ThreadStarter& start, WatchTextChanged changed) {
  record.set(dj_db);
  return start([watcher = std::move(watcher), &record, changed = std::move(changed)]() mutable {
    std::string last_told;
    for (;;) {
      watch_turn(watcher, record, last_told, changed);
      std::this_thread::sleep_for(watcher.limits().interval);
    }
  });
}

void watch_turn(LibWatcher& watcher, const WatchedDbPath& record, std::string& last_told,
                const WatchTextChanged& changed) {
  watcher.watch_cycle();
  if (!changed) return;
  std::string text = lib_watch_text(record, watcher.changes());
  if (text == last_told) return;
  last_told = std::move(text);
  changed();
}

std::string lib_watch_text(const WatchedDbPath& path, const std::atomic<uint64_t>& changes) {
  const auto db = path.get();
  const uint64_t count = changes.load();
  if (!db) return fmt::format("{}", count);
  std::filesystem::path wal = db->native() + "-wal";
  return fmt::format("{}|{}|{}", count, file_stamp_text(*db), file_stamp_text(wal));
}

}  // namespace velmo::ownlib
