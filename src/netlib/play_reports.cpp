// Play reports to the joined server: the queue, its file, the flush, and
// the server's own play counts.
#include <fmt/format.h>

#include <algorithm>

#include "netlib/http_get.hpp"
#include "netlib/listing_reader.hpp"
#include "netlib/net_client.hpp"
#include "util/atomic_file.hpp"

namespace velmo::netlib {

void NetClient::queue_play_report(std::string path) {
  state_.append_play({std::move(path), std::max<int64_t>(options_.unix_now(), 0)});
  background_.start([this] { flush_plays(); });
}

void NetClient::flush_plays() {
  std::vector<QueuedPlay> taken = state_.take_play_queue();
  size_t delivered = 0;
  for (; delivered < taken.size() && !background_.closing(); ++delivered) {
    const QueuedPlay& play = taken[delivered];
    const auto answer = server_get("/child/play", fmt::format("&p={}&ts={}", url_encode(play.path), play.ts));
    // A server that no longer knows the song (or has no such route) answers
    // 404: kept, that one report would hold back every later one forever.
    if (!answer && answer.error().status != 404) break;
  }
  taken.erase(taken.begin(), taken.begin() + static_cast<ptrdiff_t>(delivered));
  // Through a temporary file: a cut write would empty the queue at the next
  // start and lose the plays.
  const auto file = state_.data_dir() / "server-plays.json";
  state_.return_plays(std::move(taken), [&file](const std::vector<QueuedPlay>& queue) {
    (void)write_file_atomically(file, play_queue_text(queue));
  });
}

Result<std::vector<records::PlayStat>> NetClient::server_play_counts() {
  // The reports of this computer go first, so that the counts include them.
  flush_plays();
  auto answer = server_get("/child/plays", "", Answer::List);
  if (!answer) return fail(std::move(answer.error().sentence));
  return parse_play_stats(*answer);
}

}  // namespace velmo::netlib
