#pragma once
// Moving songs to the Trash, recorded for the DJ program with "D" lines.
#include <filesystem>
#include <string>
#include <vector>

#include "desktop/trash.hpp"
#include "netlib/server_client.hpp"
#include "util/result.hpp"

namespace velmo::shell {

// Refuses server-only songs through the edit guard; trashes each path that
// names an existing non-folder, in request order; answers the paths that are
// gone from their place afterwards (also after an error), each recorded in
// `dv_sync.txt` of `data_dir`. With nothing moved, the first error fails the
// call with the desktop's sentence.
Result<std::vector<std::string>> recycle_files(const std::filesystem::path& data_dir, netlib::ServerClient& server,
                                               desktop::Trash& trash, const std::vector<std::string>& paths);

}  // namespace velmo::shell
