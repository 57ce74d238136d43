#pragma once
// Shared pieces of the storage tests: a temporary data base that $XDG_DATA_HOME
// points at for the test's length, file helpers, and a music-server client
// stand-in.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "netlib/server_client.hpp"

namespace velmo::store::testing {

namespace fs = std::filesystem;

inline void write_file(const fs::path& file, const std::string& bytes) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << bytes;
}

inline std::string read_file(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

inline std::set<std::string> names_in(const fs::path& folder) {
  std::set<std::string> out;
  for (const auto& e : fs::directory_iterator(folder)) out.insert(e.path().filename().string());
  return out;
}

// Keeps an environment variable's value and puts it back afterwards.
class EnvGuard {
 public:
  explicit EnvGuard(const char* name) : name_(name) {
    if (const char* v = std::getenv(name)) old_ = v;
  }
  ~EnvGuard() {
    if (old_) ::setenv(name_, old_->c_str(), 1);
    else ::unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// A fresh $XDG_DATA_HOME; `data()` is the player's data folder inside it.
class DataHome : public ::testing::Test {
 protected:
  void SetUp() override {
    static std::atomic<int> counter{0};
    base_ = fs::temp_directory_path() /
            ("velmo-store-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    fs::remove_all(base_);
    fs::create_directories(base_);
    ::setenv("XDG_DATA_HOME", base_.c_str(), 1);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(base_, ec);
  }
  const fs::path& base() const { return base_; }
  fs::path data() const { return base_ / "com.velmo.player"; }
  fs::path playlists() const { return base_ / "com.dravik.dj" / "playlists"; }

 private:
  EnvGuard xdg_{"XDG_DATA_HOME"};
  fs::path base_;
};

// Answers as a joined or unjoined client would and records what it was asked.
class FakeServerClient final : public netlib::ServerClient {
 public:
  bool joined = false;
  std::set<std::string> server_songs;
  Result<std::vector<PlayStat>> counts = fail("no music server chosen");

  std::vector<std::string> queued;
  int mode_asks = 0;
  int song_asks = 0;
  int count_asks = 0;

  bool server_mode_active() override {
    ++mode_asks;
    return joined;
  }
  bool is_server_song(std::string_view path) override {
    ++song_asks;
    return server_songs.contains(std::string(path));
  }
  void queue_play_report(std::string path) override { queued.push_back(std::move(path)); }
  Result<std::vector<PlayStat>> server_play_counts() override {
    ++count_asks;
    return counts;
  }
};

}  // namespace velmo::store::testing
