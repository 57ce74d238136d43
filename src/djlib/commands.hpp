#pragma once
// The play-count commands: how often each song was played, and which songs
// still exist.
#include "main/command.hpp"

namespace velmo::djlib {

main::CommandResult cmd_plays(main::CommandContext& c);
main::CommandResult cmd_exists(main::CommandContext& c);

}  // namespace velmo::djlib
