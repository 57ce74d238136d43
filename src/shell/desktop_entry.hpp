#pragma once
// The files through which the desktop offers the player: the application's
// desktop entry (opening audio files, with the actions "Play in VELMO" and
// "Add to VELMO playlist"), and two Dolphin and Konqueror service menus: both
// actions on audio files, and only "Add to VELMO playlist" on folders, which
// a start without "--enqueue" does not take.
#include <optional>
#include <string>
#include <string_view>

namespace velmo::shell {

inline constexpr std::string_view kDesktopEntryName = "com.velmo.player.desktop";
inline constexpr std::string_view kAudioServiceMenuName = "com.velmo.player-audio.desktop";
inline constexpr std::string_view kFolderServiceMenuName = "com.velmo.player-folder.desktop";
// The one service menu of earlier versions, which offered both actions on
// folders too.
inline constexpr std::string_view kFormerServiceMenuName = "com.velmo.player-enqueue.desktop";

// The program path as one quoted argument of an Exec key: inside the quotes
// '"', '`', '$' and '\' are escaped with '\', '%' is written "%%", and then
// the key file's own escaping doubles every '\'. Nullopt when the path holds
// a control character, which no key can carry safely.
std::optional<std::string> exec_argument(std::string_view program);

// The MIME types of the audio extensions, joined with ';' and ending in ';'.
std::string audio_mime_types();

// The files' texts, for the quoted program path `exec`.
std::string desktop_entry_text(std::string_view exec);
std::string audio_service_menu_text(std::string_view exec);
std::string folder_service_menu_text(std::string_view exec);

}  // namespace velmo::shell
