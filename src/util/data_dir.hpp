#pragma once
// Where the player keeps its files: "<base>/com.velmo.player", the base being
// $XDG_DATA_HOME when set and absolute, else $HOME/.local/share. Read at every
// call so tests can point it at a temporary folder.
#include <filesystem>
#include <string_view>

#include "util/result.hpp"

namespace velmo {

inline constexpr const char* kAppIdentifier = "com.velmo.player";
// The folders of the programs whose files the player reads or takes over, all
// under the same base: the DJ program's, the server edition's and the former
// product's.
inline constexpr const char* kDjIdentifier = "com.dravik.dj";
inline constexpr const char* kServerEditionIdentifier = "com.velmo.orba";
inline constexpr const char* kFormerIdentifier = "com.quorle.standalone";

// The roaming data base itself (without the identifier); "unknown path" when
// neither variable gives an absolute folder.
Result<std::filesystem::path> data_base_dir();

// The same rule over given values of XDG_DATA_HOME and HOME, for a caller
// that takes its environment as values (an unset variable is "").
Result<std::filesystem::path> data_base_dir_of(std::string_view xdg_data_home, std::string_view home);

// The base joined with the identifier.
Result<std::filesystem::path> app_data_dir();

// The data folder, or "." when it does not resolve.
std::filesystem::path app_data_dir_or_cwd();

// A folder beside ours under the same base (the server edition's, the former
// product's, the DJ program's).
Result<std::filesystem::path> sibling_data_dir(const char* identifier);

}  // namespace velmo
