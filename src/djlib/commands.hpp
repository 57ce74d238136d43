#pragma once
// The DJ library's and the listing's commands: the library listing, the DJ
// listing alone, how often each song was played, and which songs still exist.
#include "command/command.hpp"

namespace velmo::djlib {

command::CommandResult cmd_plays(command::CommandContext& c);
command::CommandResult cmd_exists(command::CommandContext& c);
command::CommandResult cmd_library(command::CommandContext& c);
command::CommandResult cmd_dv_library(command::CommandContext& c);

}  // namespace velmo::djlib
