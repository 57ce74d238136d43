#include "djlib/commands.hpp"

#include "djlib/dj_reader.hpp"
#include "djlib/dump_json.hpp"
#include "djlib/listing.hpp"
#include "djlib/play_counts.hpp"
#include "netlib/server_client.hpp"
#include "ownlib/own_lib.hpp"

namespace velmo::djlib {

main::CommandResult cmd_plays(main::CommandContext& c) {
  return main::answer_json_text(records::play_stats_json(plays(c.args.store(), c.app.server_client())));
}

main::CommandResult cmd_exists(main::CommandContext& c) {
  Json out = Json::array();
  for (const bool present : exists(c.args.text_list("paths"), c.app.server_client())) out.push_back(present);
  return main::answer(out);
}

main::CommandResult cmd_library(main::CommandContext& c) {
  return main::answer_json_text(
      dump_to_json(library_listing(c.args.text("source"), c.args.own().db(), c.app.server_client())));
}

main::CommandResult cmd_dv_library(main::CommandContext&) {
  return main::answer_json_text(dump_to_json(load_dj_library_roaming()));
}

}  // namespace velmo::djlib
