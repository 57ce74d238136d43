#pragma once
// The storage commands: recorded plays, the settings file, saved playlists
// and the skins folders.
#include "command/command.hpp"

namespace velmo::store {

command::CommandResult cmd_record_play(command::CommandContext& c);
command::CommandResult cmd_load_settings(command::CommandContext& c);
command::CommandResult cmd_save_settings(command::CommandContext& c);
command::CommandResult cmd_settings_text_add(command::CommandContext& c);
command::CommandResult cmd_settings_text_keep(command::CommandContext& c);
command::CommandResult cmd_settings_kept_aside(command::CommandContext& c);
command::CommandResult cmd_pl_list(command::CommandContext& c);
command::CommandResult cmd_pl_load(command::CommandContext& c);
command::CommandResult cmd_pl_save(command::CommandContext& c);
command::CommandResult cmd_list_skins(command::CommandContext& c);
command::CommandResult cmd_open_skins_folder(command::CommandContext& c);

// The page of `window` is gone (loaded again, or its web process ended): the
// settings pieces it gathered are dropped.
void forget_page(command::AppServices& app, std::string_view window);

}  // namespace velmo::store
