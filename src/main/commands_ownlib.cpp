/*
 * Turns the page's music-folder commands into ownlib calls on the managed library taken from the
 * arguments, and their results into JSON, null or a failure.
 */
#include "main/commands_ownlib.hpp"

#include "ownlib/own_commands.hpp"
#include "ownlib/scan.hpp"

namespace velmo::main {

CommandResult cmd_own_roots(CommandContext& c) {
  Json roots = Json::array();
  for (auto& root : ownlib::own_roots(c.args.own())) roots.push_back(std::move(root));
  return answer(roots);
}

CommandResult cmd_own_add_root(CommandContext& c) {
  // Without a desktop there is no dialog to show: the same as a cancel.
  if (!c.app.dialogs) return answer(Json(""));
  auto path = ownlib::own_add_root(c.args.own(), *c.app.dialogs);
  if (!path) return fail(path.error());
  return answer(Json(std::move(*path)));
}

CommandResult cmd_own_remove_root(CommandContext& c) {
  if (auto removed = ownlib::own_remove_root(c.args.own(), c.args.text("path")); !removed)
    return fail(removed.error());
  return answer_null();
}

CommandResult cmd_own_scan(CommandContext& c) {
  // Null goes back whatever start_own_scan did, so the page learns nothing about the scan from
  // this answer.
  ownlib::start_own_scan(c.args.own());
  return answer_null();
}

CommandResult cmd_own_state(CommandContext& c) { return answer(ownlib::own_state(c.args.own())); }

}  // namespace velmo::main
