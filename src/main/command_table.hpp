#pragma once
// The one table of the program's 68 commands.
#include <span>

#include "command/command.hpp"

namespace velmo::main {

std::span<const command::CommandSpec> command_table();

}  // namespace velmo::main
