#pragma once
// The storage commands: recorded plays, the settings file, saved playlists
// and the skins folders.
#include "command/command.hpp"

namespace velmo::store {

main::CommandResult cmd_record_play(main::CommandContext& c);
main::CommandResult cmd_load_settings(main::CommandContext& c);
main::CommandResult cmd_save_settings(main::CommandContext& c);
main::CommandResult cmd_pl_list(main::CommandContext& c);
main::CommandResult cmd_pl_load(main::CommandContext& c);
main::CommandResult cmd_pl_save(main::CommandContext& c);
main::CommandResult cmd_list_skins(main::CommandContext& c);
main::CommandResult cmd_open_skins_folder(main::CommandContext& c);

}  // namespace velmo::store
