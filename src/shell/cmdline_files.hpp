#pragma once
// Audio files handed to the player on its command line, by its own start and
// by every later start: they wait in one process-wide pending list until the
// front end takes them. Files dropped on the player follow the same rules.
#include <cstddef>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "util/json.hpp"

namespace velmo::shell {

// Appends the audio files of a start's argument list (program path first) to
// the pending list. Folders count only in queue mode, that is when "--enqueue"
// is among the arguments; then every argument before the first "--enqueue" is
// ignored. A path that does not exist is added all the same, so that the
// front end, which checks what it takes, can name it to the user; options,
// arguments beginning with "-" and files other than audio files are dropped
// silently. `cwd` is the working folder of the start that gave the list: a
// relative path is looked up there and added joined to it, so a later start's
// files are found where that start was run. With an empty `cwd` paths are
// taken as given. The list is appended to once, after every argument was
// examined, so two starts' lists never interleave. Answers how many paths
// were added.
size_t collect_cmdline_files(std::span<const std::string> args, const std::filesystem::path& cwd = {});

// The files of paths dropped on the player from another program, taken as
// queue mode takes its arguments: folders walked, other files than audio
// files dropped, paths that are not there kept for the page to name.
std::vector<std::string> dropped_files(std::span<const std::string> paths);

// Moves the whole pending list out, oldest first; each path is taken once.
std::vector<std::string> take_enqueued();

// The paths as the page takes them: each a string, except one whose name is
// not UTF-8, which the program cannot carry as text: {"invalid_name": the
// path as far as it can be shown, U+FFFD for the rest}, so that the page can
// say so rather than that the file is missing.
Json enqueued_answer(const std::vector<std::string>& paths);

}  // namespace velmo::shell
