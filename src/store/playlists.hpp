#pragma once
// Saved playlists: JSON files in the DJ program's playlists folder, shared
// with that program in both directions. A playlist's name on the command
// interface is its file name without the final ".json".
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "util/result.hpp"

namespace velmo::store {

// `playlists` in the DJ program's data folder, created when missing; resolved
// anew on every call.
Result<std::filesystem::path> dj_playlists_dir();

// Letters and numbers of every script, the blank, "-" and "_" stay; every
// other character becomes "_"; then blanks are trimmed from both ends.
std::string sanitize_playlist_name(std::string_view name);

// The names of the folder's "*.json" entries, sorted without regard to case
// (sort_ignoring_case); empty on any failure.
std::vector<std::string> pl_list();

// Stores `data` (which must be JSON text) under the sanitised name cut to 60
// characters, and answers that name. Fails, leaving an earlier file of that
// name as it was, when `data` is larger than `pl_load` reads.
Result<std::string> pl_save(std::string_view name, std::string_view data);

// The stored text of the playlist, byte for byte.
Result<std::string> pl_load(std::string_view name);

}  // namespace velmo::store
