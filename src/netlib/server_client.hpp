#pragma once
// What the play history, the play counts and the existence check ask of the
// music-server client. They see the client only through this interface: the
// client before any join answers as `NeverJoinedClient` does, and tests hand
// in a stand-in.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/play_stat.hpp"
#include "util/result.hpp"

namespace velmo::netlib {

class ServerClient {
 public:
  virtual ~ServerClient() = default;

  // True once the client runs in "server" mode and a server is joined.
  virtual bool server_mode_active() = 0;

  // True when the exact path text is a song of the server library loaded
  // last, or has a cached copy on this computer. Asked only while joined.
  virtual bool is_server_song(std::string_view path) = 0;

  // The full path of the cached copy of the server song `path` (as the
  // server's library names it), when the cache holds one.
  virtual std::optional<std::string> find_cached(std::string_view path) = 0;

  // Appends a play report for `path` (timed now) to the end of the queue and
  // starts a background send of the queue; returns without waiting for it.
  virtual void queue_play_report(std::string path) = 0;

  // Sends the queued play reports, then asks the joined server for its play
  // counts. Blocks for the network. Fails when the server cannot be reached
  // or its answer is not a list of [path, count, last] arrays; reports that
  // could not be sent stay queued.
  virtual Result<std::vector<records::PlayStat>> server_play_counts() = 0;
};

// The client's answers while no server is joined.
class NeverJoinedClient final : public ServerClient {
 public:
  bool server_mode_active() override { return false; }
  bool is_server_song(std::string_view) override { return false; }
  std::optional<std::string> find_cached(std::string_view) override { return std::nullopt; }
  void queue_play_report(std::string) override {}
  Result<std::vector<records::PlayStat>> server_play_counts() override { return fail("no music server chosen"); }
};

// One process-wide never-joined client, for callers that were handed none.
ServerClient& never_joined_client();

}  // namespace velmo::netlib
