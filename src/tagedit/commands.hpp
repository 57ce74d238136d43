/*
 * Declares the handlers for reading and saving song tags, choosing a picture, and finding,
 * locating and opening Picard; each reports through its returned CommandResult.
 */
#pragma once
// The tag commands.
#include "command/command.hpp"

namespace velmo::tagedit {

command::CommandResult cmd_tag_read(command::CommandContext& c);
command::CommandResult cmd_tag_save(command::CommandContext& c);
command::CommandResult cmd_pick_image(command::CommandContext& c);
command::CommandResult cmd_picard_found(command::CommandContext& c);
command::CommandResult cmd_picard_locate(command::CommandContext& c);
command::CommandResult cmd_picard_open(command::CommandContext& c);

}  // namespace velmo::tagedit
