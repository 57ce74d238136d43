#pragma once
// The music-server commands of the front end's server panel.
#include "command/command.hpp"

namespace velmo::netlib {

main::CommandResult cmd_net_find(main::CommandContext& c);
main::CommandResult cmd_net_join(main::CommandContext& c);
main::CommandResult cmd_net_state(main::CommandContext& c);
main::CommandResult cmd_net_local(main::CommandContext& c);
main::CommandResult cmd_net_server(main::CommandContext& c);
main::CommandResult cmd_net_rev(main::CommandContext& c);
main::CommandResult cmd_net_cache(main::CommandContext& c);

}  // namespace velmo::netlib
