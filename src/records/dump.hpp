#pragma once
// The library listing: every song list reaches the front end as one of
// these. The fields are in the order of the listing's JSON keys: "found",
// "db", "root", "otf", "error", "tracks", "server", "offline", "schema",
// "dead". The default value is the empty listing.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "records/row.hpp"
#include "records/text_arena.hpp"

namespace velmo::records {

struct Dump {
  bool found = false;       // the source exists and could be opened
  std::string db;           // what the listing was read from
  std::string root;         // the DJ program's setting "root"
  std::string otf;          // the DJ program's setting "otf"
  std::string error;        // empty when the source was read; otherwise why not
  std::vector<Row> tracks;  // in the writer's order
  std::string server;       // the music server the listing comes from; empty for local sources
  std::string offline;      // set when a server listing comes from the stored copy
  int64_t schema = 0;       // the DJ library's schema version
  uint64_t dead = 0;        // DJ songs left out because their file is gone
  // Where the rows' long texts are kept when a reader put them in one arena;
  // null when each owns its own. Rows copied or moved out of "tracks" take
  // their texts along, but "tracks" itself moves only with its Dump.
  std::shared_ptr<TextArena> texts;
};

}  // namespace velmo::records
