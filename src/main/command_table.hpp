#pragma once
// The one table of the program's 66 commands.
#include <span>

#include "command/command.hpp"

namespace velmo::main {

std::span<const CommandSpec> command_table();

// false for a command this program does not offer; such a command answers
// with one sentence that names it.
bool is_available(const CommandSpec& spec);

}  // namespace velmo::main
