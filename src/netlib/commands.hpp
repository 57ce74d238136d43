#pragma once
// The music-server commands of the front end's server panel.
#include "command/command.hpp"

namespace velmo::netlib {

command::CommandResult cmd_net_find(command::CommandContext& c);
command::CommandResult cmd_net_join(command::CommandContext& c);
command::CommandResult cmd_net_state(command::CommandContext& c);
command::CommandResult cmd_net_local(command::CommandContext& c);
command::CommandResult cmd_net_server(command::CommandContext& c);
command::CommandResult cmd_net_rev(command::CommandContext& c);
command::CommandResult cmd_net_cache(command::CommandContext& c);

}  // namespace velmo::netlib
