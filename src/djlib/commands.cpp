/*
 * Fits the DJ library's functions to the command interface: each command takes its arguments and
 * the server client from the context, calls one function and turns the result into JSON. Both
 * listing commands go through `listing_answer`, so neither can skip the size bound.
 */
#include "djlib/commands.hpp"

#include "djlib/dj_reader.hpp"
#include "djlib/dump_json.hpp"
#include "djlib/listing.hpp"
#include "djlib/play_counts.hpp"
#include "netlib/server_client.hpp"
#include "ownlib/own_lib.hpp"
#include "records/list_bounds.hpp"

namespace velmo::djlib {

command::CommandResult cmd_plays(command::CommandContext& c) {
  return command::answer_json_text(records::play_stats_json(plays(c.args.store(), netlib::client_or_never_joined(c.app.server))));
}

command::CommandResult cmd_exists(command::CommandContext& c) {
  Json out = Json::array();
  // The answer is a bare array of booleans in the order `exists` gives them, without the paths.
  for (const bool present : exists(c.args.text_list("paths"), netlib::client_or_never_joined(c.app.server))) out.push_back(present);
  return command::answer(out);
}

namespace {

// Whatever the source held, the answer is bounded.
command::CommandResult listing_answer(records::Dump dump) {
  // Bounding has to come before the conversion, because the JSON text is built from whatever rows
  // the dump still holds.
  records::bound_listing(dump);
  return command::answer_json_text(dump_to_json(dump));
}

}  // namespace

command::CommandResult cmd_library(command::CommandContext& c) {
  return listing_answer(
      library_listing(c.args.text("source"), c.args.own().db(), netlib::client_or_never_joined(c.app.server)));
}

// Needs nothing from the context. A database that is missing or does not open still gives a
// listing, with the reason in its `error`.
command::CommandResult cmd_dv_library(command::CommandContext&) { return listing_answer(load_dj_library_roaming()); }

}  // namespace velmo::djlib
