// The joined server's library listing, and the kept copy that stands in for
// it while the server cannot be reached.
#include <fmt/format.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <set>
#include <vector>

#include "netlib/listing_reader.hpp"
#include "netlib/net_client.hpp"
#include "netlib/song_cache.hpp"
#include "util/atomic_file.hpp"
#include "util/file_text.hpp"

namespace velmo::netlib {

namespace {

// The cached copies' keys as the numbers they write, so that each listed
// path is looked up by its hash without its key text. The hashes are
// uniform already, so their low bits place them in one flat table: every
// song of a large listing is looked up, mostly in vain, and a miss then
// costs one or two neighbouring slots instead of a walk through nodes.
class CachedHashes {
 public:
  CachedHashes(CacheIndex& index, const std::filesystem::path& folder) {
    std::vector<uint64_t> hashes;
    index.visit_keys(folder, [&hashes](std::string_view key) {
      uint64_t hash = 0;
      const bool lower_hex =
          std::ranges::all_of(key, [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
      if (lower_hex && std::from_chars(key.data(), key.data() + key.size(), hash, 16).ptr == key.data() + key.size())
        hashes.push_back(hash);
    });
    slots_.assign(std::bit_ceil(2 * hashes.size() + 2), kEmpty);
    for (const uint64_t hash : hashes) {
      if (hash == kEmpty) has_empty_ = true;
      else slots_[slot_of(hash)] = hash;
    }
  }

  bool contains(uint64_t hash) const { return hash == kEmpty ? has_empty_ : slots_[slot_of(hash)] == hash; }

 private:
  static constexpr uint64_t kEmpty = 0;

  // The slot holding `hash`, or the empty one where it would go.
  size_t slot_of(uint64_t hash) const {
    const size_t mask = slots_.size() - 1;
    size_t at = hash & mask;
    while (slots_[at] != kEmpty && slots_[at] != hash) at = (at + 1) & mask;
    return at;
  }

  std::vector<uint64_t> slots_;
  bool has_empty_ = false;
};

}  // namespace

records::Dump NetClient::server_listing() {
  const auto kept = state_.data_dir() / "server-library.json";
  records::Dump listing;
  if (auto body = server_get("/child/lib", "", Answer::List)) {
    // Byte for byte, listing or not; through a temporary file, so that a cut
    // write never leaves a copy that reads as no songs at all.
    (void)write_file_atomically(kept, *body);
    if (auto read = parse_dump(*body)) listing = std::move(*read);
  } else {
    // Only the songs with a copy here stay; the others are only checked:
    // of a large listing few may stay.
    const CachedHashes cached(cache_index_, cache_folder(state_.data_dir()));
    if (auto text = read_file_text(kept))
      if (auto read = parse_dump_keeping(
              *text, [&cached](std::string_view path) { return cached.contains(cache_hash(path)); }))
        listing = std::move(*read);
    listing.found = true;
    listing.error.clear();
    const size_t saved = listing.tracks.size();
    listing.offline = fmt::format("{} - playing the {} song{} saved on this computer", body.error().sentence, saved,
                                  saved == 1 ? "" : "s");
  }
  listing.server = server_name();

  std::set<std::string, std::less<>> paths;
  for (const auto& row : listing.tracks) paths.insert(row.path.str());
  state_.replace_server_paths(std::move(paths));
  return listing;
}

}  // namespace velmo::netlib
