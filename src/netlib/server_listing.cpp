// The joined server's library listing, and the kept copy that stands in for
// it while the server cannot be reached.
#include <fmt/format.h>

#include <set>

#include "netlib/listing_reader.hpp"
#include "netlib/net_client.hpp"
#include "util/atomic_file.hpp"
#include "util/file_text.hpp"

namespace velmo::netlib {

records::Dump NetClient::server_listing() {
  const auto kept = state_.data_dir() / "server-library.json";
  records::Dump listing;
  if (auto body = server_get("/child/lib", "")) {
    // Byte for byte, listing or not; through a temporary file, so that a cut
    // write never leaves a copy that reads as no songs at all.
    (void)write_file_atomically(kept, *body);
    if (auto read = parse_dump(*body)) listing = std::move(*read);
  } else {
    if (auto text = read_file_text(kept))
      if (auto read = parse_dump(*text)) listing = std::move(*read);
    const auto index = cache_index();
    std::erase_if(listing.tracks, [&index](const records::Row& row) { return !row_is_cached(index, row.path); });
    listing.found = true;
    listing.error.clear();
    listing.offline =
        fmt::format("{} - playing the {} songs saved on this PC", body.error().sentence, listing.tracks.size());
  }
  listing.server = server_name();

  std::set<std::string, std::less<>> paths;
  for (const auto& row : listing.tracks) paths.insert(row.path);
  state_.replace_server_paths(std::move(paths));
  return listing;
}

}  // namespace velmo::netlib
