#pragma once
// What the front end's music-server panel reads and switches: the status
// answer, the mode, and the joined server's library revision.
#include <string>

#include "netlib/net_client.hpp"
#include "util/json.hpp"
#include "util/result.hpp"

namespace velmo::netlib {

// `NetStatus`: "name", "ip", "mode", "parent" (its "token" always ""),
// "online", "cache_mb", "cached_mb", "unsent", "err", in that order.
Json net_status(NetClient& client);

// Sets "local"; the joined server stays stored.
void use_local_library(NetClient& client);

// Sets "server"; fails with "join a music server first" when none is stored.
Status use_server_library(NetClient& client);

// The joined server's library revision, "" when not joined or on any failure.
std::string net_rev_task(NetClient& client);

}  // namespace velmo::netlib
