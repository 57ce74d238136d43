/*
 * Reads folder and file metadata for the watcher, with a fresh system call for each answer and no
 * state kept between calls. Times, stamps and the folder test follow links, while the subfolder
 * listing does not. A root that is itself a link can therefore be watched, but links met below it
 * are not entered.
 */
#include "ownlib/watch_fs.hpp"

#include <dirent.h>
#include <fmt/format.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <string_view>

#include "util/dir_handle.hpp"
#include "util/text.hpp"

namespace velmo::ownlib {

namespace {

// Folders of other systems' bookkeeping, never music.
constexpr std::array<std::string_view, 4> kSkippedFolders = {"__macosx", "_duplicates", "system volume information",
                                                             "$recycle.bin"};

bool is_unwatched_name(std::string_view name) {
  if (name.starts_with('.')) return true;
  // The table is in lower case, so "$RECYCLE.BIN" matches only after lowering.
  return std::ranges::find(kSkippedFolders, lower_case(name)) != kSkippedFolders.end();
}

// The listing's type answers without a stat; only a file system that gives
// none costs one, which looks at the entry itself, never a link's target.
bool is_listed_folder(const std::string& path, unsigned char type) {
  if (type == DT_DIR) return true;
  // A link is listed as DT_LNK and ends here, so one that points back to a parent cannot send the
  // walk round in circles.
  if (type != DT_UNKNOWN) return false;
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

std::optional<FolderTime> modification_time(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return FolderTime{st.st_mtim.tv_sec, st.st_mtim.tv_nsec};
}

bool is_folder_now(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::vector<std::string> list_subfolders(const std::string& folder) {
  std::vector<std::string> folders;
  const DirHandle dir = open_dir(folder);
  if (!dir) return folders;
  const std::string prefix = folder.ends_with('/') ? folder : folder + '/';
  while (const dirent* entry = readdir(dir.get())) {
    const std::string_view name = entry->d_name;
    // This also drops "." and "..", which would otherwise lead the walk back to the folder itself
    // and up to its parent.
    if (is_unwatched_name(name)) continue;
    std::string path = prefix + std::string(name);
    if (is_listed_folder(path, entry->d_type)) folders.push_back(std::move(path));
  }
  return folders;
}

std::string file_stamp_text(const std::filesystem::path& file) {
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) return "-";
  // 12 s and 345678901 ns give 12345.
  const int64_t milliseconds =
      st.st_mtim.tv_sec < 0 ? 0 : int64_t{st.st_mtim.tv_sec} * 1000 + st.st_mtim.tv_nsec / 1'000'000;
  return fmt::format("{}.{}", static_cast<int64_t>(st.st_size), milliseconds);
}

}  // namespace velmo::ownlib
