#include "ownlib/collect.hpp"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <optional>

#include "util/dir_handle.hpp"
#include "util/file_name.hpp"
#include "util/file_types.hpp"
#include "util/folder_id.hpp"
#include "util/text.hpp"
#include "util/utf8.hpp"

namespace velmo::ownlib {

namespace {

bool is_skipped_name(std::string_view name) {
  return (!name.empty() && name.front() == '.') || equals_ascii_nocase(name, "_duplicates") ||
         equals_ascii_nocase(name, "__macosx");
}

std::string join(std::string_view folder, std::string_view name) {
  std::string out(folder);
  if (!out.empty() && out.back() != '/') out += '/';
  out += name;
  return out;
}

struct Entry {
  std::string name;  // as the system gives it: the bytes to open
  std::string text;  // the path as valid UTF-8, for the test, the sort and the list
  std::string key;   // the text lower-cased, computed once for the sort
  unsigned char type;
};

// The entries of one open listing in the system's order, without "." and "..".
std::vector<Entry> read_dir_entries(DIR* dir, std::string_view folder_text) {
  std::vector<Entry> entries;
  while (const dirent* ent = readdir(dir)) {
    const std::string_view name = ent->d_name;
    if (name == "." || name == "..") continue;
    std::string text = join(folder_text, to_valid_utf8(name));
    entries.push_back({std::string(name), std::move(text), {}, ent->d_type});
  }
  return entries;
}

// The entry type comes from the listing itself; only links and file systems
// that do not report types cost a stat, which follows the link to its target.
bool is_folder(const std::string& path, unsigned char type) {
  if (type == DT_DIR) return true;
  if (type != DT_LNK && type != DT_UNKNOWN) return false;
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The kernel's own trees hold no songs, and /dev/fd and /proc/self lead back
// into whatever the walk has open. The folders themselves are recognised by
// identity, and everything on their file systems by device, unless a tree
// shares its device with "/" (it is then no file system of its own).
class SystemFolders {
 public:
  SystemFolders() {
    struct stat root {};
    const bool have_root = ::stat("/", &root) == 0;
    for (const char* folder : {"/proc", "/sys", "/dev"}) {
      struct stat st {};
      if (::stat(folder, &st) != 0) continue;
      folders_.push_back(folder_id(st));
      if (have_root && st.st_dev != root.st_dev) devices_.push_back(st.st_dev);
    }
  }

  bool holds(const struct stat& st) const {
    return std::ranges::find(folders_, folder_id(st)) != folders_.end() ||
           std::ranges::find(devices_, st.st_dev) != devices_.end();
  }

 private:
  std::vector<FolderId> folders_;
  std::vector<dev_t> devices_;
};

// What goes into the list for a file: its path as text, or as the bytes
// that open it.
enum class Listed { text, bytes };

// One call's walk: the list, its limit, and the folders being read right now.
// The limit counts every path in the list, wherever it came from: once the
// list holds `limit` paths no folder is entered and no file appended, and
// the folders that lose something for it are noted as left out.
class Walk {
 public:
  Walk(std::vector<std::string>& list, std::size_t limit, std::vector<std::string>* left_out,
       Listed listed = Listed::text)
      : list_(list), limit_(limit), left_out_(left_out), listed_(listed) {}

  // Whether the limit left a file or a folder out.
  bool cut() const { return cut_; }

  void folder(const std::string& folder, const std::string& folder_text, unsigned depth) {
    if (depth > kCollectDepthLimit) return;
    if (full()) {
      leave_out(folder_text);
      return;
    }
    const DirHandle dir = open_dir(folder);
    if (!dir) return;
    struct stat st {};
    if (::fstat(dirfd(dir.get()), &st) != 0 || system_.holds(st)) return;
    // A folder already being read, reached again through a link, would
    // repeat its songs at every level down to the depth limit.
    const FolderId id = folder_id(st);
    if (std::ranges::find(path_, id) != path_.end()) return;
    path_.push_back(id);
    read_entries(dir.get(), folder, folder_text, depth);
    path_.pop_back();
  }

 private:
  void read_entries(DIR* dir, const std::string& folder, const std::string& folder_text, unsigned depth) {
    std::vector<Entry> entries = read_dir_entries(dir, folder_text);
    for (Entry& e : entries) e.key = lower_case(e.text);
    // Every entry shares the folder's text, so comparing the lower-cased paths
    // orders by name; equal keys keep the system's order.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });
    for (const Entry& e : entries) {
      const std::string_view text_name = std::string_view(e.text).substr(e.text.rfind('/') + 1);
      if (is_skipped_name(text_name)) continue;
      const std::string path = join(folder, e.name);
      if (is_folder(path, e.type)) {
        this->folder(path, e.text, depth + 1);
      } else if (is_audio_file(e.text)) {
        if (full()) {
          leave_out(folder_text);
        } else {
          list_.push_back(listed_ == Listed::bytes ? path : e.text);
        }
      }
    }
  }

  bool full() const { return list_.size() >= limit_; }

  // A folder is noted once, even when several of its files are left out.
  void leave_out(const std::string& folder_text) {
    cut_ = true;
    if (!left_out_ || noted_ == folder_text) return;
    left_out_->push_back(folder_text);
    noted_ = folder_text;
  }

  std::vector<std::string>& list_;
  const std::size_t limit_;
  std::vector<std::string>* const left_out_;
  const Listed listed_;
  const SystemFolders system_;
  std::vector<FolderId> path_;
  bool cut_ = false;
  // The folder last noted as left out.
  std::optional<std::string> noted_;
};

}  // namespace

bool is_audio_file(std::string_view path) {
  // The last component, ignoring trailing separators and "." components.
  for (;;) {
    if (path.ends_with('/')) {
      path.remove_suffix(1);
    } else if (path == "." || path.ends_with("/.")) {
      path.remove_suffix(1);
    } else {
      break;
    }
  }
  // ".." has the empty extension.
  return is_audio_extension(extension_of(path));
}

bool collect_audio_files(const std::string& folder, std::vector<std::string>& list, std::size_t limit) {
  Walk walk(list, limit, nullptr);
  walk.folder(folder, to_valid_utf8(folder), 0);
  return walk.cut();
}

bool collect_audio_paths(const std::string& folder, std::vector<std::string>& list, std::size_t limit) {
  Walk walk(list, limit, nullptr, Listed::bytes);
  walk.folder(folder, to_valid_utf8(folder), 0);
  return walk.cut();
}

void collect_audio_paths(const std::string& folder, std::vector<std::string>& list, std::size_t limit,
                         std::vector<std::string>& left_out) {
  Walk(list, limit, &left_out, Listed::bytes).folder(folder, to_valid_utf8(folder), 0);
}

}  // namespace velmo::ownlib
