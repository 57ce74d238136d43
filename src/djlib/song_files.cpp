#include "djlib/song_files.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>

#include "util/dir_handle.hpp"
#include "util/unique_fd.hpp"

namespace velmo::djlib {

namespace {

// Enough for the stats to overlap their waits without crowding out the
// rest of the program.
constexpr unsigned kMostThreads = 4;
constexpr size_t kPathsPerThread = 512;
// From this many songs in a folder on, its entries are read in a few calls
// rather than each song looked up in a call of its own.
constexpr size_t kSongsForReadingFolder = 8;

// The songs of one folder, by their place in the listing.
struct FolderSongs {
  std::string_view folder;  // empty for paths that name no folder
  std::vector<size_t> rows;
};

// The text before the last "/" ("/" for a file at the top); empty when
// the path names no folder.
std::string_view folder_of(std::string_view path) {
  const auto slash = path.rfind('/');
  if (slash == std::string_view::npos) return {};
  return slash == 0 ? path.substr(0, 1) : path.substr(0, slash);
}

bool names_regular_file(int folder, const char* name) {
  struct stat info {};
  return ::fstatat(folder, name, &info, 0) == 0 && S_ISREG(info.st_mode);
}

const char* name_of(const records::Text& path) { return path.c_str() + path.view().rfind('/') + 1; }

// The folder's entries name the songs found there and their kinds: a
// regular file exists, any other kind but a link does not. A link, a kind
// the file system does not give, or a name not met (a file system that
// ignores case finds names an entry does not spell) is looked up itself.
void read_folder(DIR* dir, const FolderSongs& songs, const std::vector<records::Row>& rows,
                 std::vector<unsigned char>& exists) {
  constexpr unsigned char kNotMet = 0xFF;
  std::unordered_map<std::string_view, unsigned char> kinds;
  kinds.reserve(songs.rows.size());
  for (const size_t row : songs.rows) kinds.try_emplace(name_of(rows[row].path), kNotMet);
  while (const dirent* entry = ::readdir(dir))
    if (const auto at = kinds.find(entry->d_name); at != kinds.end()) at->second = entry->d_type;
  for (const size_t row : songs.rows) {
    const char* name = name_of(rows[row].path);
    const unsigned char kind = kinds.find(name)->second;
    if (kind == DT_REG) exists[row] = 1;
    else if (kind == DT_LNK || kind == DT_UNKNOWN || kind == kNotMet) exists[row] = names_regular_file(::dirfd(dir), name);
  }
}

// Each file is looked up inside its folder, so the folders above it are
// walked once a folder rather than once a file; a folder that cannot be
// opened as one settles all its songs as gone, as every reason it fails
// would fail each file's own lookup.
void check_folder(const FolderSongs& songs, const std::vector<records::Row>& rows, std::vector<unsigned char>& exists) {
  if (songs.folder.empty()) {
    for (const size_t row : songs.rows) exists[row] = names_regular_file(AT_FDCWD, rows[row].path.c_str());
    return;
  }
  const std::string folder_path(songs.folder);
  // Reading a folder takes a permission its files' lookups do not.
  if (songs.rows.size() >= kSongsForReadingFolder)
    if (const DirHandle dir = open_dir(folder_path)) {
      read_folder(dir.get(), songs, rows, exists);
      return;
    }
  const UniqueFd folder(::open(folder_path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!folder) return;
  for (const size_t row : songs.rows) exists[row] = names_regular_file(folder.get(), name_of(rows[row].path));
}

}  // namespace

std::vector<unsigned char> song_files_exist(const std::vector<records::Row>& rows) {
  std::vector<unsigned char> exists(rows.size(), 0);
  std::vector<FolderSongs> folders;
  std::unordered_map<std::string_view, size_t> folder_at;
  for (size_t i = 0; i < rows.size(); ++i) {
    const auto folder = folder_of(rows[i].path);
    const auto [at, added] = folder_at.try_emplace(folder, folders.size());
    if (added) folders.push_back({folder, {}});
    folders[at->second].rows.push_back(i);
  }

  std::atomic<size_t> next{0};
  const auto check = [&] {
    for (size_t at = next++; at < folders.size(); at = next++) check_folder(folders[at], rows, exists);
  };
  const auto helpers = std::min<size_t>(std::max(1u, std::thread::hardware_concurrency()), kMostThreads) - 1;
  std::vector<std::jthread> threads;
  for (size_t t = 0; t < std::min(helpers, rows.size() / kPathsPerThread); ++t) threads.emplace_back(check);
  check();
  return exists;
}

}  // namespace velmo::djlib
