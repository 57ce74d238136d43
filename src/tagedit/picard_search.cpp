/*
 * Builds the list of usual places for Picard and returns the first one present, turning to the
 * desktop entries only if none is. Every call reads the remembered-path files and tests the disk
 * afresh, so a newly saved location counts at once.
 */
#include "tagedit/picard_search.hpp"

#include <algorithm>

#include "tagedit/picard_desktop_entries.hpp"
#include "util/data_dir.hpp"

namespace velmo::tagedit {

namespace {

constexpr const char* kFlatpakLauncher = "flatpak/exports/bin/org.musicbrainz.Picard";

}  // namespace

// Order is priority: a path the user has saved beats any installed launcher, and PATH comes last.
// Apart from the remembered ones, the paths are added untested.
std::vector<std::string> fixed_place_candidates(const PicardEnv& env) {
  std::vector<std::string> candidates;
  for (const auto& file : picard_path_files(env))
    if (auto remembered = read_remembered_path(file)) candidates.push_back(std::move(*remembered));
  if (auto base = data_base_dir_of(env_value(env, "XDG_DATA_HOME"), env_value(env, "HOME")))
    candidates.push_back((*base / kFlatpakLauncher).string());
  candidates.push_back(std::string("/var/lib/") + kFlatpakLauncher);
  candidates.push_back("/snap/bin/picard");
  for (const auto& folder : absolute_path_entries(env)) candidates.push_back(folder + "/picard");
  return candidates;
}

std::optional<std::string> find_picard(const PicardEnv& env, desktop::DesktopEntries* entries) {
  const auto fixed = fixed_place_candidates(env);
  // The match is copied into the result, so it outlives the local list.
  if (auto found = std::ranges::find_if(fixed, is_present_non_folder); found != fixed.end()) return *found;
  if (!entries) return std::nullopt;
  const auto listed = desktop_entry_candidates(env, *entries);
  if (auto found = std::ranges::find_if(listed, is_regular_file_path); found != listed.end()) return *found;
  return std::nullopt;
}

}  // namespace velmo::tagedit
