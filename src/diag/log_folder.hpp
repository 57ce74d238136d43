#pragma once
// The log folder as a whole: the week-old files removed at start, and the
// newest text read back for `diag_read`.
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <string>

namespace velmo::diag {

// Log files older than this are deleted at start.
inline constexpr auto kLogKeep = std::chrono::days(7);
// `diag_read` answers at most this many bytes.
inline constexpr size_t kLogTailBytes = 60000;

// Creates the folder with its parents and deletes every file in it last
// written before `now` - 7 days. Sub-folders stay; failures are ignored.
void prepare_log_folder(const std::filesystem::path& dir, std::filesystem::file_time_type now);

// Whether `path` names a ".txt" file: the text after the last dot of the name
// is exactly "txt"; a name whose only dot is its first character has none.
bool is_log_text_file(const std::filesystem::path& path);

// The ".txt" files of `dir`, oldest name first, each behind a "--- name" line,
// cut to the last 60,000 bytes at a character boundary. Files that cannot be
// read, or are not UTF-8, count as empty; an unreadable folder gives "".
std::string read_log_tail(const std::filesystem::path& dir);

}  // namespace velmo::diag
