#pragma once
// Shared pieces of the storage tests: a temporary data base that $XDG_DATA_HOME
// points at for the test's length, and a music-server client stand-in.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "netlib/server_client.hpp"
#include "support/env_var.hpp"
#include "support/temp_folder.hpp"

namespace velmo::store::testing {

using records::PlayStat;

namespace fs = std::filesystem;

inline std::set<std::string> names_in(const fs::path& folder) {
  std::set<std::string> out;
  for (const auto& e : fs::directory_iterator(folder)) out.insert(e.path().filename().string());
  return out;
}

// A fresh $XDG_DATA_HOME; `data()` is the player's data folder inside it.
class DataHome : public ::testing::Test {
 protected:
  const fs::path& base() const { return base_.path(); }
  fs::path data() const { return base() / "com.velmo.player"; }
  fs::path playlists() const { return base() / "com.dravik.dj" / "playlists"; }

 private:
  test_support::TempFolder base_;
  test_support::EnvVar xdg_{"XDG_DATA_HOME", base_.path().c_str()};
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
