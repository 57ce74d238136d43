#pragma once
// The commands that hand a job to the desktop: the files given on command
// lines, the registration's status, reveal, Trash, keep-awake and idle time.
#include "command/command.hpp"

namespace velmo::shell {

main::CommandResult cmd_take_enqueued(main::CommandContext& c);
main::CommandResult cmd_shell_status(main::CommandContext& c);
main::CommandResult cmd_reveal(main::CommandContext& c);
main::CommandResult cmd_recycle_files(main::CommandContext& c);
main::CommandResult cmd_keep_awake(main::CommandContext& c);
main::CommandResult cmd_idle_seconds(main::CommandContext& c);

}  // namespace velmo::shell
