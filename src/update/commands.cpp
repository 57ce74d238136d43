#include "update/commands.hpp"

#include "update/updater.hpp"

namespace velmo::update {

using command::answer;
using command::answer_null;
using command::AppServices;
using command::CommandContext;
using command::CommandResult;

namespace {

const UpdateSource& update_source_of(const AppServices& app) {
  static const UpdateSource none;
  return app.update_source ? *app.update_source : none;
}

}  // namespace

CommandResult cmd_check_update(CommandContext& c) {
  auto offer = check_for_update({update_source_of(c.app), c.app.self_install});
  if (!offer) return fail(offer.error());
  if (!*offer) return answer_null();
  return answer(Json{{"version", (*offer)->version}, {"notes", (*offer)->notes}});
}

// Answers only when the update did not install: on success the process has
// ended (a stand-in that returns gets null).
CommandResult cmd_install_update(CommandContext& c) {
  if (auto installed = install_update({update_source_of(c.app), c.app.self_install}); !installed)
    return fail(installed.error());
  return answer_null();
}

}  // namespace velmo::update
