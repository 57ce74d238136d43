#pragma once
// Handing songs to Picard: the existing files of a request, at most 200, go
// to as many starts of Picard as the command-line budget needs, each start
// followed by a pause; then every path of the request is recorded with "W"
// in the change file for the DJ program.
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "desktop/child_processes.hpp"
#include "desktop/desktop_entries.hpp"
#include "netlib/server_client.hpp"
#include "tagedit/picard_files.hpp"

namespace velmo::tagedit {

inline constexpr size_t kPicardMaxFiles = 200;
// Within one start, the bytes of the paths plus 3 for every path but the
// last never go over this.
inline constexpr size_t kPicardBudget = 24000;
inline constexpr size_t kPicardPerPath = 3;
inline constexpr std::chrono::milliseconds kPicardPause{400};

// Blocks the calling thread; tests hand in one that only records.
using Pause = std::function<void(std::chrono::milliseconds)>;

// The arguments split into starts within the budget, in order. A path longer
// than the budget is a start of its own; no start is empty.
std::vector<std::vector<std::string>> picard_batches(const std::vector<std::string>& arguments);

struct PicardHandoff {
  std::filesystem::path data_dir;  // where the change file is
  netlib::ServerClient& server;
  desktop::ChildProcesses& children;
  desktop::DesktopEntries* entries;  // null: Picard is not looked for in desktop entries
  Pause pause;
};

// Answers the number of files handed over; fails with the music-server
// guard's refusal, "PICARD_NOT_FOUND" (before any song is looked at), "no
// files to send", or the text of a start that failed (no "W" line then).
Result<size_t> picard_open(const PicardHandoff& handoff, const PicardEnv& env, const std::vector<std::string>& paths);

}  // namespace velmo::tagedit
