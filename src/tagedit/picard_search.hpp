#pragma once
// Finding MusicBrainz Picard's program file. Two stages, each an ordered list
// of candidates tested in order, the second only when the first found
// nothing:
//   A. the remembered paths, flatpak's exported launchers (the user's before
//      the system's), snap's launcher, then "picard" in each absolute PATH
//      folder, with the presence test;
//   B. the programs that the desktop entries named like Picard run, with the
//      regular-file test (skipped when no reader of desktop entries is
//      handed in).
// Nothing is cached and nothing is written; no process is started.
#include <optional>
#include <string>
#include <vector>

#include "desktop/desktop_entries.hpp"
#include "tagedit/picard_files.hpp"

namespace velmo::tagedit {

// Stage A's candidates, in the order they are tested.
std::vector<std::string> fixed_place_candidates(const PicardEnv& env);

// The accepted candidate, as it was built or read (not resolved), or nothing.
std::optional<std::string> find_picard(const PicardEnv& env, desktop::DesktopEntries* entries);

}  // namespace velmo::tagedit
