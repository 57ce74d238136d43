#pragma once
// library.db: the user's music folders (roots) and the songs found under them.
// Every operation opens its own connection and closes it before it returns;
// no connection is held between operations or crosses threads.
#include <filesystem>
#include <string>
#include <vector>

#include "records/row.hpp"
#include "util/result.hpp"
#include "util/sqlite.hpp"

namespace velmo::ownlib {

inline constexpr const char* kLibraryFileName = "library.db";

// Opens (creating) the file, brings its schema up to date and migrates it to
// user version 2. Fails with SQLite's message when the file cannot be opened
// or the schema cannot be created; a failed migration step is not an error
// (the next opening tries again).
Result<sqlite::Database> open_library_db(const std::filesystem::path& file);

// The roots sorted by SQLite's lower() (ASCII letters only), or the error
// when the file cannot be opened or read to the end. Rows that are not text
// are left out.
Result<std::vector<std::string>> read_roots(const std::filesystem::path& file);

// The roots as above; a database that cannot be read gives what was read.
std::vector<std::string> list_roots(const std::filesystem::path& file);

// The stored songs as far as they could be read, and why the list may be
// short: empty when the whole table was read. A row that cannot be read with
// its types is left out without an error.
struct OwnTracks {
  std::vector<records::Row> rows;
  std::string error;
};
OwnTracks read_own_tracks(const std::filesystem::path& file);

}  // namespace velmo::ownlib
