#include "shell/desktop_entry.hpp"

#include <fmt/format.h>

#include <array>
#include <utility>

#include "shell/app_icons.hpp"

namespace velmo::shell {

namespace {

// Each audio extension's types as desktops name them, aliases included.
constexpr std::array<std::pair<std::string_view, std::string_view>, 8> kAudioMimeTypes = {{
    {"mp3", "audio/mpeg;"},
    {"wav", "audio/x-wav;audio/wav;"},
    {"flac", "audio/flac;audio/x-flac;"},
    {"ogg", "audio/ogg;audio/x-vorbis+ogg;"},
    {"m4a", "audio/mp4;audio/x-m4a;"},
    {"aac", "audio/aac;"},
    {"opus", "audio/x-opus+ogg;"},
    {"webm", "audio/webm;"},
}};

// The two verbs as desktop actions. The play verb repeats the entry's own
// Exec so that menus which list only actions offer it too.
constexpr std::string_view kPlayAction =
    "[Desktop Action play]\n"
    "Name=Play in VELMO\n"
    "Icon={1}\n"
    "Exec={0} %F\n";
constexpr std::string_view kEnqueueAction =
    "[Desktop Action enqueue]\n"
    "Name=Add to VELMO playlist\n"
    "Icon={1}\n"
    "Exec={0} --enqueue %F\n";

std::string play_action(std::string_view exec) { return fmt::format(kPlayAction, exec, kIconName); }
std::string enqueue_action(std::string_view exec) { return fmt::format(kEnqueueAction, exec, kIconName); }

// A service menu with the actions `ids`, written out in `groups`, on the MIME
// `types`: a service menu's types hold for every action it lists.
std::string service_menu(std::string_view types, std::string_view ids, std::string_view groups) {
  return fmt::format(
      "[Desktop Entry]\n"
      "Type=Service\n"
      "MimeType={0}\n"
      "Actions={1}\n"
      "X-KDE-ServiceTypes=KonqPopupMenu/Plugin\n"
      "\n"
      "{2}",
      types, ids, groups);
}

}  // namespace

std::optional<std::string> exec_argument(std::string_view program) {
  std::string quoted = "\"";
  for (const char ch : program) {
    const auto byte = static_cast<unsigned char>(ch);
    if (byte < 0x20 || byte == 0x7F) return std::nullopt;
    if (ch == '"' || ch == '`' || ch == '$' || ch == '\\') quoted += '\\';
    if (ch == '%') quoted += '%';
    quoted += ch;
  }
  quoted += '"';
  std::string key_value;
  for (const char ch : quoted) {
    if (ch == '\\') key_value += '\\';
    key_value += ch;
  }
  return key_value;
}

std::string audio_mime_types() {
  std::string out;
  for (const auto& [extension, types] : kAudioMimeTypes) out += types;
  return out;
}

std::string desktop_entry_text(std::string_view exec) {
  return fmt::format(
      "[Desktop Entry]\n"
      "Type=Application\n"
      "Name=VELMO\n"
      "Comment=Play music\n"
      "Exec={0} %F\n"
      "Icon={1}\n"
      "Terminal=false\n"
      "Categories=AudioVideo;Audio;Player;\n"
      "MimeType={2}\n"
      "Actions=play;enqueue;\n"
      "\n"
      "{3}\n"
      "{4}",
      exec, kIconName, audio_mime_types(), play_action(exec), enqueue_action(exec));
}

std::string audio_service_menu_text(std::string_view exec) {
  return service_menu(audio_mime_types(), "play;enqueue;", play_action(exec) + "\n" + enqueue_action(exec));
}

std::string folder_service_menu_text(std::string_view exec) {
  return service_menu("inode/directory;", "enqueue;", enqueue_action(exec));
}

}  // namespace velmo::shell
