#pragma once
// Audio files handed to the player on its command line, by its own start and
// by every later start: they wait in one process-wide pending list until the
// front end takes them. Files dropped on the player follow the same rules.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "util/json.hpp"

namespace velmo::shell {

// The files taken from paths the user named, in order, and whether the
// collection limit (collect_limit) left some of their folders' files out.
struct NamedFiles {
  std::vector<std::string> paths;
  bool cut = false;
};

// The most paths the folders of one start or one drop give: the walk's
// collection limit, or the lower one a test sets in VELMO_TEST_COLLECT_LIMIT.
std::size_t collect_limit();

// The most paths one take_enqueued command answers: its answer is taken in
// on the window thread, and a few thousand paths take a few tens of ms.
inline constexpr std::size_t kTakeEnqueuedPiece = 2000;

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
NamedFiles dropped_files(std::span<const std::string> paths);

// Moves the first `most` paths of the pending list out, oldest first; each
// path is taken once. `cut` tells, once, that a start's files were cut short
// since the last take.
NamedFiles take_enqueued(std::size_t most = SIZE_MAX);

// The paths as the page takes them: each a string, except one whose name is
// not UTF-8, which the program cannot carry as text: {"invalid_name": the
// path as far as it can be shown, U+FFFD for the rest}, so that the page can
// say so rather than that the file is missing.
Json paths_answer(std::span<const std::string> paths);

// paths_answer of the files; when they were cut short, {"cut_at": the
// collection limit} follows them.
Json enqueued_answer(const NamedFiles& files);

}  // namespace velmo::shell
