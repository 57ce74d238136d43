/*
 * Turns page calls about play history, settings, playlists and skins into store and djlib calls,
 * and their results into JSON, null or a failure. Settings and skins work in the managed store's
 * data directory, while the playlist calls are given no store. Recording, counting and existence
 * checks also take a server client from server_of.
 */
#include "main/commands_store.hpp"

#include "djlib/play_counts.hpp"
#include "netlib/server_client.hpp"
#include "store/playlists.hpp"
#include "store/settings_file.hpp"
#include "store/skins_folder.hpp"
#include "store/store.hpp"

namespace velmo::main {

namespace {

netlib::ServerClient& server_of(const CommandContext& c) {
  // Callers get a client in either case, so none of them has to test c.app.server for null.
  return c.app.server ? *c.app.server : netlib::never_joined_client();
}

// Takes the result by value so that the text can be moved into the JSON instead of copied.
CommandResult text_answer(Result<std::string> text) {
  if (!text) return fail(text.error());
  return answer(Json(std::move(*text)));
}

}  // namespace

CommandResult cmd_record_play(CommandContext& c) {
  store::record_play(c.args.store(), server_of(c), c.args.text("path"));
  return answer_null();
}

CommandResult cmd_plays(CommandContext& c) {
  return answer_json_text(store::play_stats_json(djlib::plays(c.args.store(), server_of(c))));
}

CommandResult cmd_exists(CommandContext& c) {
  Json out = Json::array();
  for (const bool present : djlib::exists(c.args.text_list("paths"), server_of(c))) out.push_back(present);
  return answer(out);
}

CommandResult cmd_load_settings(CommandContext& c) {
  return answer(Json(store::load_settings(c.args.store().data_dir())));
}

CommandResult cmd_save_settings(CommandContext& c) {
  if (auto saved = store::save_settings(c.args.store().data_dir(), c.args.text("data")); !saved)
    return fail(saved.error());
  return answer_null();
}

CommandResult cmd_pl_list(CommandContext&) { return answer(Json(store::pl_list())); }

CommandResult cmd_pl_load(CommandContext& c) { return text_answer(store::pl_load(c.args.text("name"))); }

CommandResult cmd_pl_save(CommandContext& c) {
  return text_answer(store::pl_save(c.args.text("name"), c.args.text("data")));
}

CommandResult cmd_list_skins(CommandContext& c) {
  return answer(Json(store::list_skins(c.args.store().data_dir())));
}

CommandResult cmd_open_skins_folder(CommandContext& c) {
  store::open_skins_folder(c.args.store().data_dir(), c.app.opener);
  return answer_null();
}

}  // namespace velmo::main
