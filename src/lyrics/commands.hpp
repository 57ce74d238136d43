#pragma once
#include "command/command.hpp"

namespace velmo::lyrics {

main::CommandResult cmd_lyrics_get(main::CommandContext& c);
main::CommandResult cmd_lyrics_save(main::CommandContext& c);
main::CommandResult cmd_lyrics_fetch(main::CommandContext& c);
main::CommandResult cmd_lyrics_scan_start(main::CommandContext& c);
main::CommandResult cmd_lyrics_scan_stop(main::CommandContext& c);
main::CommandResult cmd_lyrics_scan_state(main::CommandContext& c);

}  // namespace velmo::lyrics
