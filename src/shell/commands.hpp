#pragma once
// The command that hands the pages the files given on command lines.
#include "main/command.hpp"

namespace velmo::shell {

main::CommandResult cmd_take_enqueued(main::CommandContext& c);

}  // namespace velmo::shell
