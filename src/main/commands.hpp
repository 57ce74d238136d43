#pragma once
// The window, splash, dialog, browser and update commands. The window commands
// unpack their taken arguments and call the window logic; the others reach
// outside the program's windows: an https address opened in the user's
// browser, and the native file and folder pickers.
#include <string>
#include <string_view>
#include <vector>

#include "desktop/dialogs.hpp"
#include "desktop/opener.hpp"
#include "desktop/window_host.hpp"
#include "command/command.hpp"

namespace velmo::main {

// The one filter of the file picker: "Audio" with kAudioExtensions.
const desktop::FileFilter& audio_filter();

// Hands `url` to the desktop's browser when it begins with exactly
// "https://"; any other text opens nothing. Returns whether it was handed
// over; a browser that does not start is not reported.
bool open_url(desktop::Opener& opener, std::string_view url);

// The chosen audio files' paths in the dialog's order; empty when cancelled.
std::vector<std::string> pick_files(desktop::Dialogs& dialogs);

// The audio files under the chosen folder (walked off the main thread);
// empty when cancelled or when the folder holds none.
std::vector<std::string> pick_folder(desktop::Dialogs& dialogs, desktop::WindowHost& host);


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
CommandResult cmd_check_update(CommandContext& c);
CommandResult cmd_install_update(CommandContext& c);

}  // namespace velmo::main
