#pragma once
// The own library's process-wide state: where library.db lies and the
// progress of the running or last scan. The scan thread holds the same shared
// values as the managed state, so what it writes is what the commands read.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

namespace velmo::ownlib {

struct ScanProgress {
  std::atomic<bool> running{false};
  std::atomic<uint64_t> done{0};   // audio files handled so far
  std::atomic<uint64_t> total{0};  // audio files found under the roots; 0 until known

  // The summary or failure text of the last finished scan, "" before it.
  std::string last() const;
  void set_last(std::string text);

 private:
  mutable std::mutex last_mutex_;
  std::string last_;
};

class OwnLib {
 public:
  explicit OwnLib(std::filesystem::path db) : db_(std::move(db)), progress_(std::make_shared<ScanProgress>()) {}

  const std::filesystem::path& db() const { return db_; }
  ScanProgress& progress() const { return *progress_; }
  std::shared_ptr<ScanProgress> shared_progress() const { return progress_; }

 private:
  std::filesystem::path db_;
  std::shared_ptr<ScanProgress> progress_;
};

// The state for library.db in `data_dir`. Opens the file once so its schema is
// created or migrated before anything else uses it; a failure is not reported
// (every later operation meets it again).
std::unique_ptr<OwnLib> new_own_lib(const std::filesystem::path& data_dir);

}  // namespace velmo::ownlib
