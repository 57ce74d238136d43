/*
 * Connects the page's storage commands to the store. Handlers read named arguments from the
 * context, call a storage function and turn its result into a JSON answer or a failure. Settings
 * commands also pass the calling window, which keeps one window's gathered pieces apart from
 * another's.
 */
#include "store/commands.hpp"

#include "netlib/server_client.hpp"
#include "store/playlists.hpp"
#include "store/settings_file.hpp"
#include "store/settings_saves.hpp"
#include "store/skins_folder.hpp"
#include "store/store.hpp"

namespace velmo::store {

using command::answer;
using command::answer_null;
using command::CommandContext;
using command::CommandResult;

namespace {

// A failure keeps its own message, so the page sees the storage function's text unchanged.
CommandResult text_answer(Result<std::string> text) {
  if (!text) return fail(text.error());
  return answer(Json(std::move(*text)));
}

CommandResult number_answer(Result<uint64_t> n) {
  if (!n) return fail(n.error());
  return answer(Json(*n));
}

}  // namespace

CommandResult cmd_record_play(CommandContext& c) {
  record_play(c.args.store(), netlib::client_or_never_joined(c.app.server), c.args.text("path"));
  // Null is answered even when the insert failed, because insert_play drops its errors.
  return answer_null();
}

CommandResult cmd_load_settings(CommandContext& c) { return answer(Json(load_settings(c.args.store().data_dir()))); }

CommandResult cmd_save_settings(CommandContext& c) {
  // The answer is the save's number, which the page sends back as "of" when it keeps stretches of
  // this text; the add and keep commands answer a byte count instead.
  return number_answer(c.args.store().settings_saves().save(c.window, c.args.text("data")));
}

CommandResult cmd_settings_text_add(CommandContext& c) {
  return number_answer(c.args.store().settings_saves().add(c.window, c.args.text("text")));
}

CommandResult cmd_settings_text_keep(CommandContext& c) {
  return number_answer(c.args.store().settings_saves().keep(c.window, c.args.unsigned_integer("from"),
                                                            c.args.unsigned_integer("to"),
                                                            c.args.unsigned_integer("of")));
}

// The path this start moved an unreadable settings file to, or "" when it
// moved none.
CommandResult cmd_settings_kept_aside(CommandContext& c) {
  const auto& aside = c.args.store().settings_kept_aside();
  return answer(Json(aside ? aside->string() : std::string()));
}

void forget_page(command::AppServices& app, std::string_view window) {
  // Without a store no pieces were gathered, so there is nothing to drop.
  if (app.store) app.store->settings_saves().forget(window);
}

CommandResult cmd_pl_list(CommandContext&) { return answer(Json(pl_list())); }

CommandResult cmd_pl_load(CommandContext& c) { return text_answer(pl_load(c.args.text("name"))); }

// The answer is the name as stored, which can differ from the one sent: "a/b" comes back as "a_b".
CommandResult cmd_pl_save(CommandContext& c) { return text_answer(pl_save(c.args.text("name"), c.args.text("data"))); }

CommandResult cmd_list_skins(CommandContext& c) { return answer(Json(list_skins(c.args.store().data_dir()))); }

CommandResult cmd_open_skins_folder(CommandContext& c) {
  // A null opener makes this a no-op, still answered with null.
  open_skins_folder(c.args.store().data_dir(), c.app.opener);
  return answer_null();
}

}  // namespace velmo::store
