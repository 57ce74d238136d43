#pragma once
// Reads the DJ program's library.db, strictly read-only (the DJ program may
// be writing it meanwhile), into a listing: its readable songs whose file
// exists, then the unlisted songs of its music folders.
#include <filesystem>

#include <chrono>

#include "djlib/dj_access.hpp"
#include "records/dump.hpp"

namespace velmo::djlib {

// The listing of folder/"com.dravik.dj"/"library.db". Never fails: "found"
// false with an "error" when the database is missing or does not open, the
// preparation's failure in "error" when its songs cannot be queried. Each
// query stops after `query_limit`, with the rows read until then. The song
// list keeps room for `room_after` more songs, so that rows joined behind it
// move none of its own.
records::Dump load_dj_library(const std::filesystem::path& folder,
                              std::chrono::milliseconds query_limit = kDjQueryTimeLimit, size_t room_after = 0);

// The same under the data base folder; "unknown path" when it does not
// resolve.
records::Dump load_dj_library_roaming(size_t room_after = 0);

}  // namespace velmo::djlib
