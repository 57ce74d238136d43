#pragma once
// The tag commands.
#include "command/command.hpp"

namespace velmo::tagedit {

main::CommandResult cmd_tag_read(main::CommandContext& c);
main::CommandResult cmd_tag_save(main::CommandContext& c);
main::CommandResult cmd_pick_image(main::CommandContext& c);
main::CommandResult cmd_picard_found(main::CommandContext& c);
main::CommandResult cmd_picard_locate(main::CommandContext& c);
main::CommandResult cmd_picard_open(main::CommandContext& c);

}  // namespace velmo::tagedit
