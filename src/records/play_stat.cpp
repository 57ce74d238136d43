/*
 * Builds one positional array per song, in the order of `stats`, then writes them out together.
 */
#include "records/play_stat.hpp"

#include "util/json.hpp"

namespace velmo::records {

std::string play_stats_json(const std::vector<PlayStat>& stats) {
  Json out = Json::array();
  for (const PlayStat& s : stats) out.push_back(Json::array({s.path, s.count, s.last}));
  return to_json_text(out);
}

}  // namespace velmo::records
