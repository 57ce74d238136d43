#pragma once
// The two update commands: check the manifest, and install what it offers.
#include "command/command.hpp"

namespace velmo::update {

command::CommandResult cmd_check_update(command::CommandContext& c);
command::CommandResult cmd_install_update(command::CommandContext& c);

}  // namespace velmo::update
