#pragma once
// Everything of the music-server client that outlives one request. Each
// part has a mutex of its own; they are taken one at a time and never held
// across network input or output or a file write, except that the status
// answer holds `online`, the play queue and the last error together, taken
// in that order.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "netlib/net_settings.hpp"

namespace velmo::netlib {

class NetState {
 public:
  NetState(std::filesystem::path data_dir, Cfg cfg, std::vector<QueuedPlay> play_queue);

  // Never changes: read without a lock.
  const std::filesystem::path& data_dir() const { return data_dir_; }

  // A complete copy of the settings.
  Cfg cfg_snapshot() const;

  // Exclusive access to the live settings until the guard goes. A change
  // runs: guard, change, copy, release, then `save_cfg` of the copy.
  class CfgGuard {
   public:
    Cfg& cfg() { return cfg_; }

   private:
    friend class NetState;
    CfgGuard(std::mutex& mutex, Cfg& cfg) : lock_(mutex), cfg_(cfg) {}
    std::unique_lock<std::mutex> lock_;
    Cfg& cfg_;
  };
  CfgGuard lock_cfg();

  // Writes `cfg` to "net.json" (private, through a temporary file); a
  // failure leaves the settings in memory as they are and is not reported.
  void save_cfg(const Cfg& cfg) const;

  // "server" mode with a joined server; compared in place, not copied.
  bool server_mode_active() const;
  // The joined server's name, "" when there is none.
  std::string server_name() const;

  bool online() const;
  void set_online(bool online);

  std::string last_error() const;
  void set_last_error(std::string line);

  std::vector<QueuedPlay> play_queue() const;
  void append_play(QueuedPlay play);
  // Everything queued, oldest first; the queue is left empty.
  std::vector<QueuedPlay> take_play_queue();
  // Puts `unsent` ahead of what the queue holds now, and hands the whole
  // queue to `save` before the lock goes, so that each save is a state the
  // queue really had.
  void return_plays(std::vector<QueuedPlay> unsent, const std::function<void(const std::vector<QueuedPlay>&)>& save);

  // True when the exact text is a song path of the server listing loaded last.
  bool in_server_listing(std::string_view path) const;
  // The song paths of the listing answered last, in place of the old ones.
  void replace_server_paths(std::set<std::string, std::less<>> paths);

  // Registers a download of `path`; false when one is already under way.
  bool begin_download(std::string_view path);
  void end_download(std::string_view path);

  // The flag, the number of unsent reports and the last error of one
  // moment; `measure_cache` runs while the flag's lock is held.
  struct StatusParts {
    bool online = false;
    uint64_t cache_bytes = 0;
    uint64_t unsent = 0;
    std::string last_error;
  };
  StatusParts status_parts(const std::function<uint64_t()>& measure_cache) const;

 private:
  const std::filesystem::path data_dir_;
  mutable std::mutex cfg_mutex_;
  Cfg cfg_;
  mutable std::mutex server_paths_mutex_;
  std::set<std::string, std::less<>> server_paths_;
  std::mutex downloads_mutex_;
  std::set<std::string, std::less<>> downloads_;
  mutable std::mutex play_queue_mutex_;
  std::vector<QueuedPlay> play_queue_;
  mutable std::mutex last_error_mutex_;
  std::string last_error_;
  mutable std::mutex online_mutex_;
  bool online_ = false;
};

}  // namespace velmo::netlib
