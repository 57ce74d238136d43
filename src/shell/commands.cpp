#include "shell/commands.hpp"

#include "desktop/file_manager.hpp"
#include "desktop/idle_time.hpp"
#include "desktop/keep_awake.hpp"
#include "desktop/opener.hpp"
#include "shell/cmdline_files.hpp"
#include "shell/registration.hpp"
#include "shell/trash_files.hpp"
#include "store/store.hpp"
#include "util/file_uri.hpp"
#include "util/page_path.hpp"

namespace velmo::shell {

namespace fs = std::filesystem;

main::CommandResult cmd_take_enqueued(main::CommandContext&) { return main::answer(take_enqueued()); }

main::CommandResult cmd_shell_status(main::CommandContext&) { return main::answer(registration_status()); }

// The file manager selects the song in its folder; without one that answers,
// the folder opens in the default file manager. Nothing is reported either way.
main::CommandResult cmd_reveal(main::CommandContext& c) {
  if (auto checked = check_page_path(c.args.text("path")); !checked) return std::unexpected(checked.error());
  const fs::path path(c.args.text("path"));
  if (c.app.file_manager && c.app.file_manager->show_item(file_uri(path))) return main::answer_null();
  if (c.app.opener) (void)c.app.opener->open_uri(file_uri(path.parent_path()));
  return main::answer_null();
}

main::CommandResult cmd_recycle_files(main::CommandContext& c) {
  if (!c.app.trash) return fail("the Trash is not available");
  auto moved = recycle_files(c.args.store().data_dir(), c.app.server_client(), *c.app.trash,
                             c.args.text_list("paths"));
  if (!moved) return std::unexpected(moved.error());
  return main::answer(*moved);
}

main::CommandResult cmd_keep_awake(main::CommandContext& c) {
  if (c.app.keep_awake) c.app.keep_awake->set(c.args.boolean("on"));
  return main::answer_null();
}

main::CommandResult cmd_idle_seconds(main::CommandContext& c) {
  const auto seconds = c.app.idle ? c.app.idle->idle_seconds() : std::nullopt;
  return main::answer(seconds.value_or(0.0));
}

}  // namespace velmo::shell
