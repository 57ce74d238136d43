#include "shell/commands.hpp"

#include "desktop/file_manager.hpp"
#include "desktop/idle_time.hpp"
#include "desktop/keep_awake.hpp"
#include "desktop/opener.hpp"
#include "netlib/server_client.hpp"
#include "shell/cmdline_files.hpp"
#include "shell/html_playlist.hpp"
#include "shell/registration.hpp"
#include "shell/trash_files.hpp"
#include "store/store.hpp"
#include "util/file_uri.hpp"
#include "util/page_path.hpp"

namespace velmo::shell {

namespace fs = std::filesystem;

command::CommandResult cmd_take_enqueued(command::CommandContext&) {
  return command::answer(enqueued_answer(take_enqueued(kTakeEnqueuedPiece)));
}

command::CommandResult cmd_shell_status(command::CommandContext&) { return command::answer(registration_status()); }

// The file manager selects the song in its folder; when none takes the
// request, the folder opens in the default file manager. The answer never
// waits for either, and nothing is reported.
command::CommandResult cmd_reveal(command::CommandContext& c) {
  if (auto checked = check_page_path(c.args.text("path")); !checked) return std::unexpected(checked.error());
  const fs::path path(c.args.text("path"));
  auto open_folder = [opener = c.app.opener, folder = file_uri(path.parent_path())] {
    if (opener) (void)opener->open_uri(folder);
  };
  if (c.app.file_manager)
    c.app.file_manager->show_item(file_uri(path), std::move(open_folder));
  else
    open_folder();
  return command::answer_null();
}

command::CommandResult cmd_recycle_files(command::CommandContext& c) {
  if (!c.app.trash) return fail("the Trash is not available");
  auto moved = recycle_files(c.args.store().data_dir(), netlib::client_or_never_joined(c.app.server), *c.app.trash,
                             c.args.text_list("paths"));
  if (!moved) return std::unexpected(moved.error());
  return command::answer(*moved);
}

command::CommandResult cmd_keep_awake(command::CommandContext& c) {
  if (c.app.keep_awake) c.app.keep_awake->set(c.args.boolean("on"));
  return command::answer_null();
}

command::CommandResult cmd_idle_seconds(command::CommandContext& c) {
  const auto seconds = c.app.idle ? c.app.idle->idle_seconds() : std::nullopt;
  return command::answer(seconds.value_or(0.0));
}

// The playlist's HTML export goes into the downloads folder; the answer is
// where it went, for the page to tell the user.
command::CommandResult cmd_save_html_playlist(command::CommandContext& c) {
  auto folder = downloads_folder();
  if (!folder) return std::unexpected(folder.error());
  auto saved = save_html_playlist(*folder, c.args.text("html"));
  if (!saved) return std::unexpected(saved.error());
  return command::answer(Json(saved->string()));
}

}  // namespace velmo::shell
