#pragma once
// The client's settings as "net.json" holds them, the server it has joined,
// and the play reports that wait in "server-plays.json".
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "util/result.hpp"

namespace velmo::netlib {

// The joined server.
struct Parent {
  std::string ip;     // dotted IPv4 text
  uint16_t port = 0;  // its HTTP service
  std::string name;   // as the server announces it; shown and used in messages
  std::string token;  // granted at the join, sent with every request; never shown

  bool operator==(const Parent&) const = default;
};

struct Cfg {
  // "server" while the joined server's library is in use; any other text
  // read from the file stays as it is and counts as not joined.
  std::string mode = "local";
  std::optional<Parent> parent;
  uint64_t cache_mb = 1024;  // song cache limit in MiB, used as read
  std::string my_id;         // this computer's identity towards servers

  bool operator==(const Cfg&) const = default;
};

// One play report not yet delivered.
struct QueuedPlay {
  std::string path;  // the song's path on the server
  int64_t ts = 0;    // Unix seconds of the play

  bool operator==(const QueuedPlay&) const = default;
};

// "net.json": one `Cfg` as an object or an array of its values, strictly
// read (see json_reader.hpp); any fault fails the whole file.
Result<Cfg> read_cfg(std::string_view text);

// The file's one layout: two-space indents, "parent" members by four, line
// feeds only, no line break after the closing brace.
std::string cfg_text(const Cfg& cfg);

// "server-plays.json": one array of [path, ts] arrays, nothing else.
Result<std::vector<QueuedPlay>> read_play_queue(std::string_view text);

// The queue as "server-plays.json" holds it: compact, "[]" when empty.
std::string play_queue_text(const std::vector<QueuedPlay>& queue);

// 16 lower-case hexadecimal digits of 64 random bits.
std::string new_identity();

}  // namespace velmo::netlib
