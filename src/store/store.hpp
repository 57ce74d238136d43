#pragma once
// The storage state: the data folder, the settings saves and the play
// history in `velmo.db`.
// One connection serves the whole run; it is used only under the mutex
// (SQLite's own per-connection mutex is off), and it is absent for the whole
// run when the open at start-up failed.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

#include "records/play_stat.hpp"
#include "store/settings_saves.hpp"
#include "util/sqlite.hpp"

namespace velmo::netlib {
class ServerClient;
}

namespace velmo::store {

class Store {
 public:
  Store(std::filesystem::path data_dir, std::optional<sqlite::Database> db,
        std::optional<std::filesystem::path> settings_kept_aside = std::nullopt);

  const std::filesystem::path& data_dir() const { return data_dir_; }
  SettingsSaves& settings_saves() { return settings_saves_; }
  // Where this start moved a settings file it could not read; none when it
  // moved none.
  const std::optional<std::filesystem::path>& settings_kept_aside() const { return settings_kept_aside_; }
  bool has_connection() const { return db_.has_value(); }

  // Appends one row (path, ts); a failure is dropped.
  void insert_play(std::string_view path, int64_t ts);

  // One statistic per distinct path, in the order SQLite groups them; failures
  // give fewer entries or none.
  std::vector<records::PlayStat> play_stats();

 private:
  std::filesystem::path data_dir_;
  SettingsSaves settings_saves_;
  const std::optional<std::filesystem::path> settings_kept_aside_;
  std::mutex mutex_;
  std::optional<sqlite::Database> db_;
};

// Creates the data folder and its `Skins` folder, keeps a settings file the
// page could not read aside (keep_unreadable_settings_aside), opens
// (creating) `velmo.db` and runs its schema. Never fails: a database that
// cannot be opened leaves the store without a connection.
std::unique_ptr<Store> open_store_db(const std::filesystem::path& data_dir);

// Whole Unix seconds; a clock before 1970 gives 0.
int64_t unix_seconds(std::chrono::system_clock::time_point t);

// Records a play locally and, for a song of the joined music server, queues a
// report for that server too.
void record_play(Store& store, netlib::ServerClient& server, std::string_view path,
                 std::chrono::system_clock::time_point now = std::chrono::system_clock::now());

}  // namespace velmo::store
