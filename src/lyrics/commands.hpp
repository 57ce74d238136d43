/*
 * Declares the handlers that read, save and fetch the lyrics of one song, and those that start,
 * stop and report on a scan over many.
 */
#pragma once
#include "command/command.hpp"

namespace velmo::lyrics {

command::CommandResult cmd_lyrics_get(command::CommandContext& c);
command::CommandResult cmd_lyrics_save(command::CommandContext& c);
command::CommandResult cmd_lyrics_fetch(command::CommandContext& c);
command::CommandResult cmd_lyrics_scan_start(command::CommandContext& c);
command::CommandResult cmd_lyrics_scan_stop(command::CommandContext& c);
command::CommandResult cmd_lyrics_scan_state(command::CommandContext& c);

}  // namespace velmo::lyrics
