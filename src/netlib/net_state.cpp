/*
 * Holds the client's shared state and lets threads reach it through short locked steps: getters
 * hand out copies, and larger values are swapped or moved under the lock. Play reports leave the
 * queue as a whole and the unsent ones come back in front, so their order survives plays added
 * meanwhile. The mutexes are not recursive, so callbacks run under a lock must not call back into
 * methods that take the same one.
 */
#include "netlib/net_state.hpp"

#include <iterator>
#include <utility>

#include "util/atomic_file.hpp"

namespace velmo::netlib {

NetState::NetState(std::filesystem::path data_dir, Cfg cfg, std::vector<QueuedPlay> play_queue)
    : data_dir_(std::move(data_dir)), cfg_(std::move(cfg)), play_queue_(std::move(play_queue)) {}

Cfg NetState::cfg_snapshot() const {
  std::lock_guard lock(cfg_mutex_);
  return cfg_;
}

// While the guard lives, `cfg_snapshot`, `server_mode_active` and `server_name` block; calling
// them on the thread that holds it would deadlock.
NetState::CfgGuard NetState::lock_cfg() { return CfgGuard(cfg_mutex_, cfg_); }

void NetState::save_cfg(const Cfg& cfg) const {
  // The file holds the access token: it is private, and a cut write leaves
  // the old file whole instead of losing the server and the identity.
  (void)write_file_atomically(data_dir_ / "net.json", cfg_text(cfg), {}, 0600);
}

bool NetState::server_mode_active() const {
  std::lock_guard lock(cfg_mutex_);
  return cfg_.mode == "server" && cfg_.parent.has_value();
}

std::string NetState::server_name() const {
  // Works on a copy, so the lock is already released when the name is picked.
  const Cfg cfg = cfg_snapshot();
  return cfg.parent ? cfg.parent->name : "";
}

bool NetState::online() const {
  std::lock_guard lock(online_mutex_);
  return online_;
}

void NetState::set_online(bool online) {
  std::lock_guard lock(online_mutex_);
  online_ = online;
}

std::string NetState::last_error() const {
  std::lock_guard lock(last_error_mutex_);
  return last_error_;
}

void NetState::set_last_error(std::string line) {
  std::lock_guard lock(last_error_mutex_);
  last_error_ = std::move(line);
}

std::vector<QueuedPlay> NetState::play_queue() const {
  std::lock_guard lock(play_queue_mutex_);
  return play_queue_;
}

void NetState::append_play(QueuedPlay play) {
  std::lock_guard lock(play_queue_mutex_);
  play_queue_.push_back(std::move(play));
}

std::vector<QueuedPlay> NetState::take_play_queue() {
  std::lock_guard lock(play_queue_mutex_);
  // The exchange leaves a queue that is certainly empty; a plain move would promise only a valid
  // one.
  return std::exchange(play_queue_, {});
}

void NetState::return_plays(std::vector<QueuedPlay> unsent,
                            const std::function<void(const std::vector<QueuedPlay>&)>& save) {
  std::lock_guard lock(play_queue_mutex_);
  // With A and B unsent and C queued during the flush, the result is A, B, C.
  unsent.insert(unsent.end(), std::make_move_iterator(play_queue_.begin()), std::make_move_iterator(play_queue_.end()));
  play_queue_ = std::move(unsent);
  // Still under the lock, so a play appended now waits until this save is over.
  save(play_queue_);
}

void NetState::replace_server_paths(std::set<std::string, std::less<>> paths) {
  std::set<std::string, std::less<>> old;  // freed once the lock is gone
  {
    std::lock_guard lock(server_paths_mutex_);
    old = std::exchange(server_paths_, std::move(paths));
  }
}

bool NetState::in_server_listing(std::string_view path) const {
  std::lock_guard lock(server_paths_mutex_);
  // The set's `std::less<>` lets a `string_view` be looked up without building a string.
  return server_paths_.contains(path);
}

bool NetState::begin_download(std::string_view path) {
  std::lock_guard lock(downloads_mutex_);
  // `emplace` reports false when the path is already there. Each true needs a matching
  // `end_download`, or later downloads of that path are refused.
  return downloads_.emplace(path).second;
}

void NetState::end_download(std::string_view path) {
  std::lock_guard lock(downloads_mutex_);
  // A path that is not registered is ignored.
  if (const auto found = downloads_.find(path); found != downloads_.end()) downloads_.erase(found);
}

NetState::StatusParts NetState::status_parts(const std::function<uint64_t()>& measure_cache) const {
  StatusParts parts;
  // Each lock lasts to the end of the function, so the three values belong together. Code that
  // takes more than one of these mutexes must keep this order, or two threads could wait for each
  // other.
  std::lock_guard online_lock(online_mutex_);
  parts.online = online_;
  // Runs before the queue and error locks are taken, so a slow measurement holds up only users of
  // the online flag.
  parts.cache_bytes = measure_cache();
  std::lock_guard queue_lock(play_queue_mutex_);
  parts.unsent = play_queue_.size();
  std::lock_guard error_lock(last_error_mutex_);
  parts.last_error = last_error_;
  return parts;
}

}  // namespace velmo::netlib
