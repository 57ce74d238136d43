#include "djlib/song_files.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>

namespace velmo::djlib {

namespace {

// Enough for the stats to overlap their waits without crowding out the
// rest of the program.
constexpr unsigned kMostThreads = 4;
constexpr size_t kPathsPerTake = 512;

bool is_regular_file(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool is_folder(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The text before the last "/" ("/" for a file at the top); empty when
// the path names no folder.
std::string_view folder_of(std::string_view path) {
  const auto slash = path.rfind('/');
  if (slash == std::string_view::npos) return {};
  return slash == 0 ? path.substr(0, 1) : path.substr(0, slash);
}

}  // namespace

std::vector<unsigned char> song_files_exist(const std::vector<records::Row>& rows) {
  std::vector<unsigned char> exists(rows.size(), 0);
  // A file below a folder that is gone, or is no folder, is gone too; every
  // reason its stat could fail would fail the file's own stat first.
  std::unordered_map<std::string_view, bool> folders;
  std::vector<size_t> to_check;
  to_check.reserve(rows.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    const auto folder = folder_of(rows[i].path);
    if (!folder.empty()) {
      auto [at, added] = folders.try_emplace(folder, false);
      if (added) at->second = is_folder(std::string(folder));
      if (!at->second) continue;
    }
    to_check.push_back(i);
  }

  std::atomic<size_t> next{0};
  const auto check = [&] {
    for (;;) {
      const size_t first = next.fetch_add(kPathsPerTake);
      if (first >= to_check.size()) return;
      const size_t last = std::min(first + kPathsPerTake, to_check.size());
      for (size_t k = first; k < last; ++k) exists[to_check[k]] = is_regular_file(rows[to_check[k]].path);
    }
  };
  const auto helpers = std::min<size_t>(std::max(1u, std::thread::hardware_concurrency()), kMostThreads) - 1;
  std::vector<std::jthread> threads;
  for (size_t t = 0; t < std::min(helpers, to_check.size() / kPathsPerTake); ++t) threads.emplace_back(check);
  check();
  return exists;
}

}  // namespace velmo::djlib
