/*
 * Turns installed desktop entries into an ordered list of program paths that might be Picard. The
 * environment gives the folders, each folder gives its matching entry files, and the reader passed
 * in says which program each entry runs. The programs themselves are not tested on disk here, and
 * duplicates stay in, so the caller must test the candidates in order.
 */
#include "tagedit/picard_desktop_entries.hpp"

#include <algorithm>
#include <filesystem>

#include "util/data_dir.hpp"
#include "util/text.hpp"

namespace velmo::tagedit {

namespace fs = std::filesystem;

namespace {

// The entry files of one folder whose names mention Picard, by name.
std::vector<fs::path> picard_entries_in(const fs::path& folder) {
  std::vector<fs::path> entries;
  std::error_code ec;
  // The error-code forms keep a missing or unreadable folder from throwing: it gives an empty
  // list, and a failure midway keeps the entries found so far.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = ascii_lower(it->path().filename().string());
    if (name.ends_with(".desktop") && name.find("picard") != std::string::npos) entries.push_back(it->path());
  }
  // Directory iteration has no promised order; sorting keeps the choice between two matching
  // entries repeatable.
  std::ranges::sort(entries);
  return entries;
}

// Looks only at the part after the last slash: "/opt/picard/run" does not pass, "/opt/run/Picard"
// does.
bool names_picard(std::string_view program) {
  const size_t slash = program.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? program : program.substr(slash + 1);
  return lower_case(name).find("picard") != std::string::npos;
}

}  // namespace

std::vector<std::string> application_folders(const PicardEnv& env) {
  std::vector<std::string> folders;
  // The user's own folder goes in first, so its entries come before the system's.
  if (auto base = data_base_dir_of(env_value(env, "XDG_DATA_HOME"), env_value(env, "HOME")))
    folders.push_back((*base / "applications").string());
  std::string_view dirs = env_value(env, "XDG_DATA_DIRS");
  if (dirs.empty()) dirs = "/usr/local/share:/usr/share";
  for (std::string dir : absolute_entries(dirs)) {
    while (dir.ends_with('/')) dir.pop_back();  // "/" itself becomes "", so "/applications"
    folders.push_back(dir + "/applications");
  }
  return folders;
}

std::vector<std::string> desktop_entry_candidates(const PicardEnv& env, desktop::DesktopEntries& entries) {
  const auto path_folders = absolute_path_entries(env);
  std::vector<std::string> candidates;
  for (const auto& folder : application_folders(env)) {
    for (const auto& entry : picard_entries_in(folder)) {
      const auto program = entries.program_of(entry);
      if (!program || !names_picard(*program)) continue;
      if (program->starts_with('/')) {
        candidates.push_back(*program);
      } else if (program->find('/') == std::string::npos) {
        // With PATH "/usr/local/bin:/usr/bin", "picard" becomes "/usr/local/bin/picard", then
        // "/usr/bin/picard", the order in which a shell would look.
        for (const auto& path_folder : path_folders) candidates.push_back(path_folder + "/" + *program);
      }
      // A relative path with a folder in it would be read against the
      // working folder: it is no candidate.
    }
  }
  return candidates;
}

}  // namespace velmo::tagedit
