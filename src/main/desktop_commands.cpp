/*
 * Opens https addresses and runs the native pickers through platform interfaces the caller passes
 * in, keeping no state except the shared filter.
 */
#include "main/desktop_commands.hpp"

#include "ownlib/collect.hpp"
#include "util/utf8.hpp"

namespace velmo::main {

const platform::FileFilter& audio_filter() {
  // Built at the first call and kept, so the returned reference stays valid.
  static const platform::FileFilter filter{"Audio", {"mp3", "wav", "flac", "ogg", "m4a", "aac", "opus", "webm"}};
  return filter;
}

bool open_url(platform::Opener& opener, std::string_view url) {
  if (!url.starts_with("https://")) return false;
  (void)opener.open_uri(url);
  return true;
}

std::vector<std::string> pick_files(platform::Dialogs& dialogs) {
  std::vector<std::string> paths;
  for (const auto& file : dialogs.choose_files("", {audio_filter()})) paths.push_back(to_valid_utf8(file.string()));
  return paths;
}

std::vector<std::string> pick_folder(platform::Dialogs& dialogs, platform::WindowHost& host) {
  const auto folder = dialogs.choose_folder("");
  if (!folder) return {};
  std::vector<std::string> files;
  // The walk opens the folder by its bytes; the answer's JSON text replaces
  // what is not valid UTF-8.
  const std::string root = folder->string();
  // The walk fills files by reference, so it must have ended by the time run_off_main returns.
  host.run_off_main([&] { ownlib::collect_audio_files(root, files, 0); });
  return files;
}

}  // namespace velmo::main
