#pragma once
// What the other subsystems ask of the music-server client. They see it only
// through this interface, ask `server_mode_active` first and use nothing
// else unless it answers true. Before any client is registered they are
// handed `NeverJoinedClient`; tests hand in a stand-in.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/dump.hpp"
#include "records/play_stat.hpp"
#include "util/result.hpp"

namespace velmo::netlib {

class ServerClient {
 public:
  virtual ~ServerClient() = default;

  // True while the client runs in "server" mode and a server is joined.
  virtual bool server_mode_active() = 0;

  // The joined server's name, "" when none is joined (whatever the mode).
  virtual std::string server_name() = 0;

  // True when the exact path text is a song of the server library loaded
  // last, or has a cached copy on this computer. Asked only while joined.
  virtual bool is_server_song(std::string_view path) = 0;

  // The cached copy of a server song (its path as the server's listing
  // names it), when the cache holds one. Changes nothing.
  virtual std::optional<std::filesystem::path> find_cached(std::string_view path) = 0;

  // The joined server's library listing, marked with the server's name; the
  // empty listing when there is none to give.
  virtual records::Dump server_listing() = 0;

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
  std::string server_name() override { return ""; }
  bool is_server_song(std::string_view) override { return false; }
  std::optional<std::filesystem::path> find_cached(std::string_view) override { return std::nullopt; }
  records::Dump server_listing() override { return {}; }
  void queue_play_report(std::string) override {}
  Result<std::vector<records::PlayStat>> server_play_counts() override { return fail("no music server chosen"); }
};

// One process-wide never-joined client, for callers that were handed none.
ServerClient& never_joined_client();

// `server`, or the never-joined client when none was handed in.
inline ServerClient& client_or_never_joined(ServerClient* server) { return server ? *server : never_joined_client(); }

// Keeps edits (tags, Picard, the trash) off songs that live only on the
// joined server: passes while not joined or for an empty list; otherwise
// every path must name an existing file on this computer (links followed, a
// folder does not count). The first that does not fails the whole list with
// "This song is on {server} (REVUV OZOZUZ) - edit it on that computer".
Status server_song_guard(ServerClient& server, const std::vector<std::string>& paths);

}  // namespace velmo::netlib
