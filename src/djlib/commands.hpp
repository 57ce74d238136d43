#pragma once
// The DJ library's and the listing's commands: the library listing, the DJ
// listing alone, how often each song was played, and which songs still exist.
#include "command/command.hpp"

namespace velmo::djlib {

main::CommandResult cmd_plays(main::CommandContext& c);
main::CommandResult cmd_exists(main::CommandContext& c);
main::CommandResult cmd_library(main::CommandContext& c);
main::CommandResult cmd_dv_library(main::CommandContext& c);

}  // namespace velmo::djlib
