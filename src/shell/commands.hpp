#pragma once
// The commands that hand a job to the desktop: the files given on command
// lines, the registration's status, reveal, Trash, keep-awake, idle time and
// the playlist's HTML export.
#include "command/command.hpp"

namespace velmo::shell {

command::CommandResult cmd_take_enqueued(command::CommandContext& c);
command::CommandResult cmd_shell_status(command::CommandContext& c);
command::CommandResult cmd_reveal(command::CommandContext& c);
command::CommandResult cmd_recycle_files(command::CommandContext& c);
command::CommandResult cmd_keep_awake(command::CommandContext& c);
command::CommandResult cmd_idle_seconds(command::CommandContext& c);
command::CommandResult cmd_save_html_playlist(command::CommandContext& c);

}  // namespace velmo::shell
