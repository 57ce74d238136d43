#pragma once
// The fetch of the joined server's most-played songs into the song cache:
// the songs played in the last seven days, most played first, at most 400,
// while the cache stays below 70 % of its limit. Each run goes on a thread
// of its own that nobody waits for: one after the start-up delay, and one at
// once after every successful join.
#include <cstdint>

#include "netlib/net_client.hpp"

namespace velmo::netlib {

// One pass over the server's play counts; stops at the threshold, when the
// player leaves the server's library, or at the first failed fetch. Never
// fails towards its caller.
void prefetch_top_played(NetClient& client);

// 70 % of `cache_mb` MiB, the remainder dropped; exact for any limit.
unsigned __int128 prefetch_threshold(uint64_t cache_mb);

void prefetch_after_start(NetClient& client);
void prefetch_after_join(NetClient& client);

}  // namespace velmo::netlib
