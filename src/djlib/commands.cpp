#include "djlib/commands.hpp"

#include "djlib/play_counts.hpp"
#include "netlib/server_client.hpp"

namespace velmo::djlib {

main::CommandResult cmd_plays(main::CommandContext& c) {
  return main::answer_json_text(records::play_stats_json(plays(c.args.store(), c.app.server_client())));
}

main::CommandResult cmd_exists(main::CommandContext& c) {
  Json out = Json::array();
  for (const bool present : exists(c.args.text_list("paths"), c.app.server_client())) out.push_back(present);
  return main::answer(out);
}

}  // namespace velmo::djlib
