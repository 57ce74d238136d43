#pragma once
// The fetch of the joined server's most-played songs into the song cache,
// each run on a thread of its own that nobody waits for: 20 s after start,
// and at once after every successful join.
#include "netlib/net_client.hpp"

namespace velmo::netlib {

void prefetch_after_start(NetClient& client);
void prefetch_after_join(NetClient& client);

}  // namespace velmo::netlib
