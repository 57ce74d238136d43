/*
 * Sorts one drop into four groups, then turns them into the page's JSON. Songs, folders and
 * missing paths are gathered first and go through dropped_files in one call, so a single cut flag
 * covers the whole drop. Paths stay raw bytes until the answer is built, where names that are not
 * UTF-8 are handled.
 */
#include "shell/dropped_files.hpp"

#include <filesystem>
#include <system_error>

#include "ownlib/collect.hpp"
#include "util/file_name.hpp"
#include "util/text.hpp"
#include "util/utf8.hpp"

namespace velmo::shell {

namespace fs = std::filesystem;

DroppedFiles sort_dropped_files(std::span<const std::string> paths) {
  DroppedFiles sorted;
  std::vector<std::string> songs_and_folders;
  for (const auto& path : paths) {
    std::error_code ec;
    // A failed status is not a regular file either, so missing paths take this branch.
    if (!fs::is_regular_file(fs::status(path, ec)) || ownlib::is_audio_file(path)) {
      songs_and_folders.push_back(path);
      continue;
    }
    const std::string extension = ascii_lower(extension_of(path));
    if (extension == "wsz" || extension == "zip") {
      sorted.skins.push_back(path);
    } else if (extension == "eqf") {
      sorted.presets.push_back(path);
    } else {
      sorted.others.push_back(fs::path(path).filename().string());
    }
  }
  sorted.songs = dropped_files(songs_and_folders);
  return sorted;
}

Json dropped_files_answer(const DroppedFiles& dropped) {
  Json others = Json::array();
  for (const auto& name : dropped.others) others.push_back(to_valid_utf8(name));
  return Json{{"files", enqueued_answer(dropped.songs)},
              {"skins", paths_answer(dropped.skins)},
              {"presets", paths_answer(dropped.presets)},
              {"others", std::move(others)}};
}

}  // namespace velmo::shell
