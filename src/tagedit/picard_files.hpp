#pragma once
// What the Picard search, the locate command and the hand-off share: the
// environment the search reads, the remembered-path files `picard_path.txt`
// and the two tests a candidate file is put to.
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "util/result.hpp"

namespace velmo::tagedit {

// The variables the search reads (PATH, XDG_DATA_HOME, HOME, XDG_DATA_DIRS),
// by name; a missing name is an unset variable.
using PicardEnv = std::map<std::string, std::string, std::less<>>;

// The process's own values of those variables, read now; a value that is not
// valid UTF-8 counts as unset.
PicardEnv process_picard_env();

// The value of `name`, "" when unset.
std::string_view env_value(const PicardEnv& env, std::string_view name);

// The three remembered-path files, in the order they are read: the DJ
// program's, the server edition's, the player's own, each under the data
// base. Empty when the base does not resolve. Nothing is tested on disk.
std::vector<std::filesystem::path> picard_path_files(const PicardEnv& env);

// The path a remembered-path file holds: the whole file as UTF-8 with Unicode
// white space trimmed from both ends. A missing, unreadable or invalid file,
// or one holding only white space, gives nothing. A second line, quotes or a
// byte-order mark stay part of the path (and so make it fail its test).
std::optional<std::string> read_remembered_path(const std::filesystem::path& file);

// Replaces the file's whole content with `program`, written in place: a file
// the player may not write keeps what it held.
Status write_remembered_path(const std::filesystem::path& file, std::string_view program);

// Regular-file test: the path, links followed, is a regular file.
bool is_regular_file_path(const std::string& path);

// Presence test: the regular-file test passes, or the entry itself is anything
// but a folder (a link passes whatever its target, a missing one included).
bool is_present_non_folder(const std::string& path);

// The absolute entries of a ":"-separated folder list, in order; empty and
// relative entries are skipped, so no candidate is ever tried against the
// working folder.
std::vector<std::string> absolute_entries(std::string_view list);

// The absolute entries of PATH.
std::vector<std::string> absolute_path_entries(const PicardEnv& env);

}  // namespace velmo::tagedit
