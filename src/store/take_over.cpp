#include "store/take_over.hpp"

#include <sys/stat.h>

#include <array>
#include <fstream>
#include <set>
#include <string_view>
#include <system_error>
#include <utility>

#include "util/data_dir.hpp"

namespace velmo::store {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kMarkerText = "moved from the old data folder";

using FolderId = std::pair<dev_t, ino_t>;

bool folder_id(const fs::path& folder, FolderId& id) {
  struct stat st {};
  if (::stat(folder.c_str(), &st) != 0) return false;
  id = {st.st_dev, st.st_ino};
  return true;
}

// Anything of that name, a dangling link included, counts as present: it is
// never replaced or written through.
bool present(const fs::path& p) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(p, ec));
}

// `seen` holds every folder visited so far, sources and targets alike: a link
// back to one of them (an ancestor, or the folder being filled) is not
// followed, so the copy always ends.
void copy_missing(const fs::path& source, const fs::path& target, std::set<FolderId>& seen) {
  FolderId id;
  if (!folder_id(source, id) || !seen.insert(id).second) return;
  std::error_code ec;
  fs::create_directories(target, ec);
  if (FolderId tid; folder_id(target, tid)) seen.insert(tid);
  fs::directory_iterator it(source, ec);
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    const fs::path name = it->path().filename();
    std::error_code type_ec;
    if (fs::is_directory(it->path(), type_ec)) {
      if (name != "EBWebView") copy_missing(it->path(), target / name, seen);
      continue;
    }
    if (present(target / name)) continue;
    std::error_code copy_ec;
    fs::copy_file(it->path(), target / name, fs::copy_options::none, copy_ec);
  }
}

}  // namespace

void copy_dir_missing(const fs::path& source, const fs::path& target) {
  std::set<FolderId> seen;
  copy_missing(source, target, seen);
}

void migrate_data_folder(const fs::path& data_dir) {
  if (present(data_dir / ".migrated")) return;
  // A single relative name (the fallback ".") has the empty parent: the
  // former folder is then looked up in the current folder.
  if (data_dir.has_filename()) {
    const auto former = data_dir.parent_path() / kFormerIdentifier;
    std::error_code ec;
    if (fs::is_directory(former, ec)) copy_dir_missing(former, data_dir);
  }
  // The write-ahead log and shared-memory files belong to the database they
  // were written for: they follow `quorle.db` only when it took the name in
  // this run, since a foreign log beside an existing `velmo.db` would be
  // replayed into it.
  bool database_renamed = false;
  for (const std::string_view suffix : {"", "-wal", "-shm"}) {
    if (!suffix.empty() && !database_renamed) break;
    const auto from = data_dir / (std::string("quorle.db") + std::string(suffix));
    const auto to = data_dir / (std::string("velmo.db") + std::string(suffix));
    if (!present(from) || present(to)) continue;
    std::error_code ec;
    fs::rename(from, to, ec);
    if (suffix.empty()) database_renamed = !ec;
  }
  // Written whatever happened above: the take-over is tried once per folder.
  std::ofstream marker(data_dir / ".migrated", std::ios::binary | std::ios::trunc);
  marker << kMarkerText;
}

}  // namespace velmo::store
