/*
 * Both entry points hand a task to the client's background runner and return; the start-up one
 * first pauses, and skips the pass when the pause reports false. A pass asks for the play counts,
 * filters, sorts and cuts them, then fetches one song at a time. Shutdown, cache size and the join
 * are checked again before each fetch, since they can change while the previous song downloads.
 */
#include "netlib/prefetch.hpp"

#include <algorithm>
#include <functional>

#include "netlib/listing_reader.hpp"
#include "netlib/song_cache.hpp"

namespace velmo::netlib {

namespace {

constexpr int64_t kRecentSeconds = 604800;
constexpr size_t kMostSongs = 400;

}  // namespace

unsigned __int128 prefetch_threshold(uint64_t cache_mb) {
  // Widened before the multiplication, which could overflow 64 bits. For 256 MB: 1879048192 / 10
  // gives 187904819 bytes.
  return static_cast<unsigned __int128>(cache_mb) * 7340032 / 10;
}

void prefetch_top_played(NetClient& client) {
  if (!client.server_mode_active()) return;
  const auto answer = client.server_get("/child/plays", "", NetClient::Answer::List);
  if (!answer) return;
  auto stats = parse_play_stats(*answer);
  if (!stats) return;

  // A clock before 1970 counts as 0, which makes the cutoff -604800.
  const int64_t cutoff = std::max<int64_t>(client.options().unix_now(), 0) - kRecentSeconds;
  std::erase_if(*stats, [cutoff](const records::PlayStat& s) { return s.last < cutoff; });
  // Stable, so songs with equal counts keep the server's order, which decides who survives the cut
  // below.
  std::ranges::stable_sort(*stats, std::greater{}, &records::PlayStat::count);
  if (stats->size() > kMostSongs) stats->resize(kMostSongs);

  // One threshold for the whole walk; the cache is measured before each song.
  const auto threshold = prefetch_threshold(client.state().cfg_snapshot().cache_mb);
  for (const auto& stat : *stats) {
    if (client.background().closing()) return;
    if (cache_bytes(client.state().data_dir()) >= threshold) return;
    if (!client.server_mode_active()) return;
    if (!client.fetch_server_file(stat.path)) return;
  }
}

void prefetch_after_start(NetClient& client) {
  client.background().start([&client] {
    if (client.background().pause(client.options().prefetch_delay)) prefetch_top_played(client);
  });
}

void prefetch_after_join(NetClient& client) {
  client.background().start([&client] { prefetch_top_played(client); });
}

}  // namespace velmo::netlib
