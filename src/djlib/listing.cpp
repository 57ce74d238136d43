#include "djlib/listing.hpp"

#include "djlib/dj_reader.hpp"
#include "netlib/server_client.hpp"
#include "ownlib/library_db.hpp"
#include "util/caseless_text_set.hpp"

namespace velmo::djlib {

records::Dump join_listings(records::Dump dj, std::vector<records::Row> own) {
  CaselessTextSet dj_paths;
  dj_paths.reserve(dj.tracks.size());
  for (const auto& row : dj.tracks) dj_paths.insert(row.path);
  std::erase_if(own, [&](const records::Row& row) { return dj_paths.contains(row.path); });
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
  if (!own) return {.found = true, .db = std::string(kOwnListingName), .error = own.error()};
  if (source == "both") {
    auto dj = load_dj_library_roaming(own->size());
    return join_listings(std::move(dj), std::move(*own));
  }
  return {.found = true, .db = std::string(kOwnListingName), .tracks = std::move(*own)};
}

}  // namespace velmo::djlib
