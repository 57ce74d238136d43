#pragma once
// One song's play statistic: the local history condenses its plays into one
// per path, and the music server answers the same shape for its own counts.
#include <cstdint>
#include <string>
#include <vector>

namespace velmo::records {

struct PlayStat {
  std::string path;
  int64_t count = 0;
  int64_t last = 0;  // time of the last play, Unix seconds

  bool operator==(const PlayStat&) const = default;
};

// Compact JSON: an array of [path, count, last] arrays; "[]" when empty.
std::string play_stats_json(const std::vector<PlayStat>& stats);

}  // namespace velmo::records
