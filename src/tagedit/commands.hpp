#pragma once
// The tag commands.
#include "main/command.hpp"

namespace velmo::tagedit {

main::CommandResult cmd_tag_read(main::CommandContext& c);
main::CommandResult cmd_tag_save(main::CommandContext& c);
main::CommandResult cmd_pick_image(main::CommandContext& c);

}  // namespace velmo::tagedit
