#include "shell/commands.hpp"

#include "shell/cmdline_files.hpp"

namespace velmo::shell {

main::CommandResult cmd_take_enqueued(main::CommandContext&) { return main::answer(take_enqueued()); }

}  // namespace velmo::shell
