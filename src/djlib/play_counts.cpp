#include "djlib/play_counts.hpp"

#include <sys/stat.h>

#include "netlib/server_client.hpp"
#include "store/store.hpp"

namespace velmo::djlib {

std::vector<records::PlayStat> plays(store::Store& store, netlib::ServerClient& server) {
  if (!server.server_mode_active()) return store.play_stats();
  // Read before any network work, so the store's mutex is never held across it.
  auto local = store.play_stats();
  auto counts = server.server_play_counts();
  // The server's list replaces the local one whole; the two are never merged.
  return counts ? std::move(*counts) : std::move(local);
}

std::vector<bool> exists(const std::vector<std::string>& paths, netlib::ServerClient& server) {
  const bool joined = server.server_mode_active();
  std::vector<bool> out;
  out.reserve(paths.size());
  for (const std::string& path : paths) {
    // A text with a NUL byte names no file (the system would read only its start).
    struct stat st {};
    const bool local_file = path.find('\0') == std::string::npos && ::stat(path.c_str(), &st) == 0 &&
                            S_ISREG(st.st_mode);
    out.push_back(local_file || (joined && server.is_server_song(path)));
  }
  return out;
}

}  // namespace velmo::djlib
