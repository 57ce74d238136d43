#pragma once
// What the readers of the DJ program's files share: where its database lies,
// how one of its settings is read, and how a song's artist is worked out from
// the artist text or, failing that, from the file name.
#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "util/sqlite.hpp"

namespace velmo::djlib {

// The DJ program's database is another program's file: a query on it may run
// no longer than this (an endless view would hold its thread for good), and
// a setting may hold no more text than a folder path needs.
inline constexpr std::chrono::milliseconds kDjQueryTimeLimit = std::chrono::seconds(10);
inline constexpr int kDjSettingLimit = 64 * 1024;

// While it lives, every step of a query on `db` fails with "interrupted"
// once `limit` has passed since it was made.
class QueryTimeLimit {
 public:
  QueryTimeLimit(sqlite::Database& db, std::chrono::milliseconds limit);
  ~QueryTimeLimit();
  QueryTimeLimit(const QueryTimeLimit&) = delete;
  QueryTimeLimit& operator=(const QueryTimeLimit&) = delete;

 private:
  static int past_deadline(void* self);
  sqlite::Database& db_;
  std::chrono::steady_clock::time_point deadline_;
};

// folder/"com.dravik.dj"/"library.db".
std::filesystem::path dj_library_path(const std::filesystem::path& folder);

// The text of the DJ setting `key`; "" when there is no such row, no table,
// a value that is not text or longer than kDjSettingLimit bytes, a query
// past `limit`, or any other failure.
std::string dj_setting(sqlite::Database& db, std::string_view key,
                       std::chrono::milliseconds limit = kDjQueryTimeLimit);

// The DJ program's music folders, its "root" setting then its "otf"
// setting (each "" when unset), read through a read-only connection of its
// own that waits up to 500 ms for a busy database and is closed before this
// returns. Nothing when the file's metadata cannot be read or it does not
// open as a database.
std::vector<std::string> dj_music_folders(const std::filesystem::path& db_file);

// The path split at every "\" and "/", the first piece (the drive or the
// empty text before a leading "/") dropped, each piece trimmed and
// lower-cased, empty pieces dropped; the file name stays.
std::vector<std::string> path_folder_names(std::string_view path);

// The trimmed artist, unless it is empty or begins with "0" and names a
// folder of the path (a numbered folder mistaken for an artist); then the
// first " - " piece of the file name that names no folder of the path.
std::string dj_row_artist(std::string_view artist, std::string_view path, std::string_view file_name);

}  // namespace velmo::djlib
