#pragma once
// The second stage of the Picard search: the desktop entries installed for
// the user and for the system whose file names mention Picard, and the
// programs they run.
#include <string>
#include <vector>

#include "desktop/desktop_entries.hpp"
#include "tagedit/picard_files.hpp"

namespace velmo::tagedit {

// The folders searched for desktop entries, in order: "applications" under
// the data base, then under each absolute XDG_DATA_DIRS entry
// ("/usr/local/share:/usr/share" when unset or empty).
std::vector<std::string> application_folders(const PicardEnv& env);

// The candidates of those entries, in folder order and, within a folder, by
// file name: the program each entry runs (as `entries` reads it), kept only
// when its file name holds "picard" (a flatpak entry runs "flatpak"); a bare
// name becomes one candidate per absolute PATH folder.
std::vector<std::string> desktop_entry_candidates(const PicardEnv& env, desktop::DesktopEntries& entries);

}  // namespace velmo::tagedit
