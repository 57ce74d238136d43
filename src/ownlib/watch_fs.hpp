#pragma once
// What the library watcher reads of the file system: one stat per folder and
// a directory listing for the folders that changed. Nothing here fails;
// what cannot be read is absent, empty or "-".
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace velmo::ownlib {

// A folder's last-write time at the file system's full precision, compared
// exactly.
struct FolderTime {
  int64_t seconds;
  int64_t nanoseconds;
  bool operator==(const FolderTime&) const = default;
};

// The modification time of `path` with links followed; absent when its
// metadata cannot be read.
std::optional<FolderTime> modification_time(const std::string& path);

// Whether `path`, links followed, is a folder now.
bool is_folder_now(const std::string& path);

// The direct subfolders the watcher follows, in the listing's order, as
// `folder` joined with each name: entries the listing calls directories
// (links are never followed), except names beginning with "." and, once
// lower-cased, "__macosx", "_duplicates", "system volume information" and
// "$recycle.bin". A folder that cannot be listed has none.
std::vector<std::string> list_subfolders(const std::string& folder);

// "{size}.{milliseconds since 1970}" of the file, links followed: the time in
// whole milliseconds, 0 before 1970; "-" when its metadata cannot be read.
std::string file_stamp_text(const std::filesystem::path& file);

}  // namespace velmo::ownlib
