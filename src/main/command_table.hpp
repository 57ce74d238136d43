#pragma once
// The one table of the program's 70 commands, and what the subsystems drop
// when a page is gone.
#include <span>
#include <string_view>

#include "command/command.hpp"

namespace velmo::main {

std::span<const command::CommandSpec> command_table();

// The page of `window` is gone (loaded again, or its web process ended):
// what it had begun and will never finish is dropped.
void forget_page(command::AppServices& app, std::string_view window);

}  // namespace velmo::main
