#pragma once
// Play counts and existence for the front end's library and playlists. While
// the player is joined to a music server both take the server into account.
#include <string>
#include <vector>

#include "records/play_stat.hpp"

namespace velmo::store {
class Store;
}
namespace velmo::netlib {
class ServerClient;
}

namespace velmo::djlib {

// The joined server's counts (after this computer's queued reports went out),
// else, and whenever the server fails, the local play history's. Blocks for
// the network while joined.
std::vector<records::PlayStat> plays(store::Store& store, netlib::ServerClient& server);

// One answer per path, in order: true for a regular file (links followed),
// or, while joined, for a song of the server.
std::vector<bool> exists(const std::vector<std::string>& paths, netlib::ServerClient& server);

}  // namespace velmo::djlib
