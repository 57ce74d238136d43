#pragma once
// Joining a server: the client asks with its identity and computer name;
// the server's user allows it (with an access token), refuses it, or has
// not decided yet. Only "allowed" stores the server and switches to it.
#include <cstdint>
#include <string>
#include <string_view>

#include "netlib/net_client.hpp"

namespace velmo::netlib {

// Answers the server's status text ("allowed", "pending", "denied", "full",
// any other text it sent, or "" when it sent none), or a sentence: the
// transport's, the JSON reader's, "{name} isn't sharing its library
// (REVUV OZOZUZ is off there)" for 503, "{name} answered {status}" otherwise.
Result<std::string> net_join_task(NetClient& client, std::string_view ip, uint16_t port, std::string_view name);

}  // namespace velmo::netlib
