/*
 * Declares the handlers for windows, splash text, pop-outs, address opening and pickers, all of
 * one shape: a CommandContext by reference in, a CommandResult out. That shared signature lets one
 * function pointer type refer to any of them, so a change to it has to be made across the whole
 * list.
 */
#pragma once
// The command rows of the window commands: each unpacks its taken arguments
// and calls the window logic.
#include "main/command.hpp"

namespace velmo::main {

CommandResult cmd_app_ready(CommandContext& c);
CommandResult cmd_close_main(CommandContext& c);
CommandResult cmd_quit(CommandContext& c);
CommandResult cmd_minimize(CommandContext& c);
CommandResult cmd_toggle_max(CommandContext& c);
CommandResult cmd_is_fullscreen(CommandContext& c);
CommandResult cmd_set_fullscreen(CommandContext& c);
CommandResult cmd_set_on_top(CommandContext& c);
CommandResult cmd_start_drag(CommandContext& c);
CommandResult cmd_text_zoom(CommandContext& c);
CommandResult cmd_set_mini(CommandContext& c);
CommandResult cmd_splash_set(CommandContext& c);
CommandResult cmd_splash_text(CommandContext& c);
CommandResult cmd_lyrics_popout(CommandContext& c);
CommandResult cmd_manual_open(CommandContext& c);
CommandResult cmd_open_url(CommandContext& c);
CommandResult cmd_pick_files(CommandContext& c);
CommandResult cmd_pick_folder(CommandContext& c);

}  // namespace velmo::main
