/*
 * Picks the source of a listing and joins two of them when asked. An active server mode wins
 * before `source` is looked at, and "dv" returns without opening the own database. For "both" the
 * own rows are read first, because their count is handed to the DJ load.
 */
#include "djlib/listing.hpp"

#include <fmt/format.h>

#include "djlib/dj_reader.hpp"
#include "netlib/server_client.hpp"
#include "ownlib/library_db.hpp"
#include "util/caseless_text_set.hpp"

namespace velmo::djlib {

records::Dump join_listings(records::Dump dj, std::vector<records::Row> own) {
  CaselessTextSet dj_paths;
  dj_paths.reserve(dj.tracks.size());
  for (const auto& row : dj.tracks) dj_paths.insert(row.path);
  // Own rows are compared with the DJ paths alone, so duplicates among the own rows stay.
  std::erase_if(own, [&](const records::Row& row) { return dj_paths.contains(row.path); });
  // Has to be decided before `found` is overwritten below; a DJ listing that has rows keeps its
  // error text as it is.
  if (!dj.found && dj.tracks.empty()) dj.error += " (showing your own folders)";
  dj.found = true;
  dj.tracks.reserve(dj.tracks.size() + own.size());
  dj.tracks.insert(dj.tracks.end(), std::make_move_iterator(own.begin()), std::make_move_iterator(own.end()));
  return dj;
}

records::Dump library_listing(std::string_view source, const std::filesystem::path& own_db,
                              netlib::ServerClient& server) {
  if (server.server_mode_active()) return server.server_listing();
  if (source == "dv") return load_dj_library_roaming();
  auto own = ownlib::read_own_tracks(own_db);
  if (source == "both") {
    auto dj = load_dj_library_roaming(own.rows.size());
    auto joined = join_listings(std::move(dj), std::move(own.rows));
    // The DJ songs stay listed whatever became of the own library; the
    // answer says why some of the user's own songs may be missing.
    if (!own.error.empty()) {
      if (!joined.error.empty()) joined.error += "; ";
      joined.error += fmt::format("{} could not be read whole: {}", kOwnListingName, own.error);
    }
    return joined;
  }
  // A read error travels beside whatever rows were read.
  return {.found = true, .db = std::string(kOwnListingName), .error = std::move(own.error), .tracks = std::move(own.rows)};
}

}  // namespace velmo::djlib
