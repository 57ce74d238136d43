#pragma once
// Adapters of the storage commands: play history, play counts and existence,
// settings, saved playlists and skins.
#include "main/command.hpp"

namespace velmo::main {

CommandResult cmd_record_play(CommandContext& c);
CommandResult cmd_plays(CommandContext& c);
CommandResult cmd_exists(CommandContext& c);
CommandResult cmd_load_settings(CommandContext& c);
CommandResult cmd_save_settings(CommandContext& c);
CommandResult cmd_pl_list(CommandContext& c);
CommandResult cmd_pl_load(CommandContext& c);
CommandResult cmd_pl_save(CommandContext& c);
CommandResult cmd_list_skins(CommandContext& c);
CommandResult cmd_open_skins_folder(CommandContext& c);

}  // namespace velmo::main
