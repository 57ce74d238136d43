#pragma once
// Adapters of the own-library commands: the music folders and their scan.
#include "main/command.hpp"

namespace velmo::main {

CommandResult cmd_own_roots(CommandContext& c);
CommandResult cmd_own_add_root(CommandContext& c);
CommandResult cmd_own_remove_root(CommandContext& c);
CommandResult cmd_own_scan(CommandContext& c);
CommandResult cmd_own_state(CommandContext& c);

}  // namespace velmo::main
