#pragma once
// A music-server client stand-in: answers as a joined or unjoined client
// would and records what it was asked.
#include <map>
#include <set>
#include <string>
#include <vector>

#include "netlib/server_client.hpp"

namespace velmo::test_support {

class FakeServerClient final : public netlib::ServerClient {
 public:
  bool joined = false;
  std::set<std::string> server_songs;
  std::map<std::string, std::string> cached;  // server path -> cached copy
  Result<std::vector<records::PlayStat>> counts = fail("no music server chosen");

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
  std::optional<std::string> find_cached(std::string_view path) override {
    const auto it = cached.find(std::string(path));
    if (it == cached.end()) return std::nullopt;
    return it->second;
  }
  void queue_play_report(std::string path) override { queued.push_back(std::move(path)); }
  Result<std::vector<records::PlayStat>> server_play_counts() override {
    ++count_asks;
    return counts;
  }
};

}  // namespace velmo::test_support
