#include "ownlib/collect.hpp"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>

#include "util/file_name.hpp"
#include "util/file_types.hpp"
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

struct DirCloser {
  void operator()(DIR* dir) const { closedir(dir); }
};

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

void walk(const std::string& folder, const std::string& folder_text, std::vector<std::string>& list,
          unsigned depth) {
  if (depth > kCollectDepthLimit) return;
  if (list.size() > kCollectLimit) return;
  const std::unique_ptr<DIR, DirCloser> dir(opendir(folder.c_str()));
  if (!dir) return;
  std::vector<Entry> entries = read_dir_entries(dir.get(), folder_text);
  for (Entry& e : entries) e.key = lower_case(e.text);
  // Every entry shares the folder's text, so comparing the lower-cased paths
  // orders by name; equal keys keep the system's order.
  std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });
  for (const Entry& e : entries) {
    const std::string_view text_name = std::string_view(e.text).substr(e.text.rfind('/') + 1);
    if (is_skipped_name(text_name)) continue;
    const std::string path = join(folder, e.name);
    if (is_folder(path, e.type)) {
      walk(path, e.text, list, depth + 1);
    } else if (is_audio_file(e.text)) {
      list.push_back(e.text);
    }
  }
}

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

void collect_audio_files(const std::string& folder, std::vector<std::string>& list, unsigned depth) {
  walk(folder, to_valid_utf8(folder), list, depth);
}

}  // namespace velmo::ownlib
