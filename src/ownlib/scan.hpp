#pragma once
// The own-library scan: brings the `tracks` table in line with the audio
// files under the roots. It runs on a thread of its own, at most one at a
// time, and reports only through the OwnLib's progress values.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "ownlib/collect.hpp"
#include "util/detached_thread.hpp"
#include "ownlib/own_lib.hpp"
#include "util/result.hpp"

namespace velmo::ownlib {

// Starts a scan unless one is running (the request is then dropped). The
// roots are read here, so the scan works from the roots as they are now. When
// they cannot be read, or the thread cannot start, no scan runs and `last`
// says why ("scan failed: ...").
void start_own_scan(OwnLib& own);
void start_own_scan(OwnLib& own, const ThreadStarter& start_thread);

// One scan on the calling thread: the summary "{} songs - {} new, {} changed,
// {} gone", followed by ", {} failed" when rows could not be written, by
// " - limit of {} files reached, {} folders not read" when the walk's
// collection limit left folders out, by " - {} folders could not be opened,
// rows kept: {roots}" and by " - {} files left out, their names are not valid
// text: {paths}" (the first three named, then "and {} more"); or the
// database error that ended it. Songs under folders that were not read are
// kept. Resets nothing: `done`
// and `total` are advanced from where they stand.
Result<std::string> scan_own_library(const std::filesystem::path& db, const std::vector<std::string>& roots,
                                     ScanProgress& progress, std::size_t collect_limit = kCollectLimit);

}  // namespace velmo::ownlib
