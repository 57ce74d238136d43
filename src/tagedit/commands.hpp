#pragma once
// The tag commands.
#include "main/command.hpp"

namespace velmo::tagedit {

main::CommandResult cmd_tag_read(main::CommandContext& c);

}  // namespace velmo::tagedit
