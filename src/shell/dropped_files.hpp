#pragma once
// Files dragged onto the player from another program, sorted by what the
// player does with them: songs join the playlist, a skin file is tried on,
// an equalizer preset file is loaded, and anything else is named to the
// user as not taken.
#include <span>
#include <string>
#include <vector>

#include "shell/cmdline_files.hpp"
#include "util/json.hpp"

namespace velmo::shell {

struct DroppedFiles {
  NamedFiles songs;                  // as dropped_files takes them: folders walked, missing paths kept
  std::vector<std::string> skins;    // .wsz and .zip files
  std::vector<std::string> presets;  // .eqf files
  std::vector<std::string> others;   // the names of the other files
};

DroppedFiles sort_dropped_files(std::span<const std::string> paths);

// What the page is sent: {"files", "skins", "presets"} as enqueued_answer
// and paths_answer give paths, and "others" as names made valid text.
Json dropped_files_answer(const DroppedFiles& dropped);

}  // namespace velmo::shell
