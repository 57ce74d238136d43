#include "netlib/server_client.hpp"

#include <fmt/format.h>

#include <system_error>

namespace velmo::netlib {

ServerClient& never_joined_client() {
  // Never destroyed: tasks still running as the process ends may ask it.
  static auto* client = new NeverJoinedClient;
  return *client;
}

Status server_song_guard(ServerClient& server, const std::vector<std::string>& paths) {
  if (!server.server_mode_active()) return {};
  for (const auto& path : paths) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
      return fail(fmt::format("This song is on {} (REVUV OZOZUZ) - edit it on that computer", server.server_name()));
  }
  return {};
}

}  // namespace velmo::netlib
