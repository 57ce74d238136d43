#pragma once
// The window, splash, dialog and browser commands. The window commands
// unpack their taken arguments and call the window logic; the others reach
// outside the program's windows: an https address opened in the user's
// browser, and the native file and folder pickers.
#include <cstddef>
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

// The audio files under the chosen folder (walked off the main thread) as
// the page takes them: paths, then {"cut_at": limit} when the walk's limit
// left songs out; empty when cancelled or when the folder holds none.
Json pick_folder(desktop::Dialogs& dialogs, desktop::WindowHost& host, std::size_t limit);


command::CommandResult cmd_app_ready(command::CommandContext& c);
command::CommandResult cmd_close_main(command::CommandContext& c);
command::CommandResult cmd_quit(command::CommandContext& c);
command::CommandResult cmd_minimize(command::CommandContext& c);
command::CommandResult cmd_toggle_max(command::CommandContext& c);
command::CommandResult cmd_is_fullscreen(command::CommandContext& c);
command::CommandResult cmd_set_fullscreen(command::CommandContext& c);
command::CommandResult cmd_set_on_top(command::CommandContext& c);
command::CommandResult cmd_start_drag(command::CommandContext& c);
command::CommandResult cmd_text_zoom(command::CommandContext& c);
command::CommandResult cmd_visuals_host(command::CommandContext& c);
command::CommandResult cmd_set_mini(command::CommandContext& c);
command::CommandResult cmd_splash_set(command::CommandContext& c);
command::CommandResult cmd_splash_text(command::CommandContext& c);
command::CommandResult cmd_lyrics_popout(command::CommandContext& c);
command::CommandResult cmd_manual_open(command::CommandContext& c);
command::CommandResult cmd_open_url(command::CommandContext& c);
command::CommandResult cmd_pick_files(command::CommandContext& c);
command::CommandResult cmd_pick_folder(command::CommandContext& c);

}  // namespace velmo::main
