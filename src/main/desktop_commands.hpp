#pragma once
// The commands that reach outside the program's windows: an https address
// opened in the user's browser, and the native file and folder pickers.
#include <string>
#include <string_view>
#include <vector>

#include "platform/dialogs.hpp"
#include "platform/opener.hpp"
#include "platform/window_host.hpp"

namespace velmo::main {

// The one filter of the file picker: "Audio" with the player's extensions.
const platform::FileFilter& audio_filter();

// Hands `url` to the desktop's browser when it begins with exactly
// "https://"; any other text opens nothing. Returns whether it was handed
// over; a browser that does not start is not reported.
bool open_url(platform::Opener& opener, std::string_view url);

// The chosen audio files' paths in the dialog's order; empty when cancelled.
std::vector<std::string> pick_files(platform::Dialogs& dialogs);

// The audio files under the chosen folder (walked off the main thread);
// empty when cancelled or when the folder holds none.
std::vector<std::string> pick_folder(platform::Dialogs& dialogs, platform::WindowHost& host);

}  // namespace velmo::main
