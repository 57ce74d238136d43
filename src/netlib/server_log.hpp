#pragma once
// The client's own failure log, "server-log.txt" in the data folder: one
// line per failure, "{UTC minute} {tag} - {message}". The last line is also
// kept as the state's `last_error`, which the status answer shows.
#include <cstdint>
#include <string>
#include <string_view>

#include "netlib/net_state.hpp"

namespace velmo::netlib {

// Above this size the next line starts the file afresh.
inline constexpr uint64_t kServerLogLimit = 524288;

// "2026-03-07 09:05 UTC" for Unix second `unix_seconds` (before 1970 counts
// as the first minute of 1970).
std::string server_log_stamp(int64_t unix_seconds);

// Never fails towards its caller: a file that cannot be written only misses
// the line; `last_error` takes it in every case.
void server_log(NetState& state, std::string_view tag, std::string_view message, int64_t unix_seconds);

}  // namespace velmo::netlib
