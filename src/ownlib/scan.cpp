#include "ownlib/scan.hpp"

#include <dirent.h>
#include <fmt/format.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <exception>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#include "ownlib/collect.hpp"
#include "ownlib/library_db.hpp"
#include "ownlib/track_fields.hpp"
#include "ownlib/worker_pool.hpp"
#include "util/dir_handle.hpp"
#include "util/utf8.hpp"

namespace velmo::ownlib {

namespace {

constexpr size_t kBatchSize = 200;
// Tag reading waits on the disk as much as on the processor; a few threads
// keep both busy without flooding a slow drive with seeks.
constexpr unsigned kMaxReaders = 8;

constexpr const char* kUpsert =
    "INSERT INTO tracks (path,title,artist,album,genre,bpm,mkey,dur,added,mtime,size,folder,year)\n"
    "                 VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11,?12,?13)\n"
    "                 ON CONFLICT(path) DO UPDATE SET title=excluded.title, artist=excluded.artist, "
    "album=excluded.album,\n"
    "                   genre=excluded.genre, bpm=excluded.bpm, mkey=excluded.mkey, dur=excluded.dur,\n"
    "                   mtime=excluded.mtime, size=excluded.size, folder=excluded.folder, year=excluded.year";

struct Stamp {
  int64_t mtime;
  int64_t size;
  bool operator==(const Stamp&) const = default;
};

// What the readers found for one file of a batch.
struct FileResult {
  enum class Kind { Skipped, Unchanged, New, Changed } kind = Kind::Skipped;
  Stamp stamp{};
  TrackFields fields;
};

int64_t whole_seconds_since_1970(std::chrono::system_clock::time_point t) {
  const auto seconds = std::chrono::floor<std::chrono::seconds>(t.time_since_epoch()).count();
  return std::max<int64_t>(seconds, 0);
}

using KnownTable = std::unordered_map<std::string, Stamp>;

// A root that cannot be opened at all (a disk that is not mounted, a share
// that is down) tells nothing about its songs, so they are kept; an existing
// root that holds no audio files removes them as usual.
bool can_open_folder(const std::string& folder) { return open_dir(folder) != nullptr; }

// An unmounted disk leaves its mount point behind: a folder with no entry at
// all, which tells as little about the songs as a root that cannot be opened.
bool holds_no_entry(const std::string& folder) {
  const DirHandle dir = open_dir(folder);
  if (!dir) return false;
  bool empty = true;
  while (const dirent* entry = readdir(dir.get())) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") {
      empty = false;
      break;
    }
  }
  return empty;
}

bool has_rows_under(const KnownTable& known, std::string_view folder) {
  while (folder.ends_with('/')) folder.remove_suffix(1);
  const std::string prefix = std::string(folder) + "/";
  return std::ranges::any_of(known, [&](const auto& row) { return row.first.starts_with(prefix); });
}

// Folders whose songs this scan did not look at: roots that cannot be opened
// and folders the walk left out once its list was full. Their rows are
// neither seen nor gone.
class UnreadFolders {
 public:
  void add(std::string_view folder) {
    while (folder.ends_with('/')) folder.remove_suffix(1);
    prefixes_.insert(std::string(folder) + "/");
  }

  // Whether some folder above `path` is one of them; each of the path's own
  // folder prefixes is looked up once.
  bool hold(std::string_view path) const {
    if (prefixes_.empty()) return false;
    std::string prefix;
    for (size_t slash = path.find('/'); slash != std::string_view::npos; slash = path.find('/', slash + 1)) {
      prefix.assign(path.substr(0, slash));
      while (prefix.ends_with('/')) prefix.pop_back();
      prefix += '/';
      if (prefixes_.contains(prefix)) return true;
    }
    return false;
  }

 private:
  std::unordered_set<std::string> prefixes_;  // each ends with exactly one "/"
};

// A path that is not valid UTF-8 can be neither stored nor listed as it
// is, and its text form (with U+FFFD) names no file: such files are taken
// out of `files` and answered as texts, to be named to the user.
std::vector<std::string> take_names_not_text(std::vector<std::string>& files) {
  std::vector<std::string> not_text;
  std::erase_if(files, [&](const std::string& path) {
    if (is_valid_utf8(path)) return false;
    not_text.push_back(to_valid_utf8(path));
    return true;
  });
  return not_text;
}

// The first few of `names` for the one-line summary, and how many more.
std::string named(const std::vector<std::string>& names) {
  constexpr size_t kNamed = 3;
  std::string out;
  for (size_t i = 0; i < std::min(names.size(), kNamed); ++i) out += (i ? ", " : "") + names[i];
  if (names.size() > kNamed) out += fmt::format(" and {} more", names.size() - kNamed);
  return out;
}

// Rows that cannot be read with their types are left out: their files count
// as new, and their rows are never taken for gone.
Result<KnownTable> load_known(sqlite::Database& db) {
  auto st = db.prepare("SELECT path, mtime, size FROM tracks");
  if (!st) return std::unexpected(st.error());
  KnownTable known;
  for (;;) {
    const auto step = st->step();
    if (!step || *step == sqlite::Step::Done) return known;
    auto path = st->text(0);
    const auto mtime = st->integer(1);
    const auto size = st->integer(2);
    if (path && mtime && size) known.emplace(std::move(*path), Stamp{*mtime, *size});
  }
}

FileResult handle_file(const std::string& path, const KnownTable& known) {
  FileResult result;
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return result;
  result.stamp = {std::max<int64_t>(st.st_mtim.tv_sec, 0), static_cast<int64_t>(st.st_size)};
  const auto it = known.find(path);
  if (it != known.end() && it->second == result.stamp) {
    result.kind = FileResult::Kind::Unchanged;
    return result;
  }
  try {
    result.fields = read_track_fields(path);
  } catch (const std::exception&) {
    // Out of memory inside the tag library: leave the file for the next scan.
    return FileResult{};
  }
  result.kind = it == known.end() ? FileResult::Kind::New : FileResult::Kind::Changed;
  return result;
}

Status upsert(sqlite::Statement& st, const std::string& path, const FileResult& file, int64_t added) {
  const TrackFields& f = file.fields;
  st.reset();
  st.bind(1, path)
      .bind(2, f.title)
      .bind(3, f.artist)
      .bind(4, f.album)
      .bind(5, f.genre)
      .bind(6, f.bpm)
      .bind(7, f.mkey)
      .bind(8, f.dur)
      .bind(9, added)
      .bind(10, file.stamp.mtime)
      .bind(11, file.stamp.size)
      .bind(12, f.folder)
      .bind(13, f.year);
  return st.run();
}

void own_scan_thread(const std::filesystem::path& db, const std::vector<std::string>& roots,
                     const std::shared_ptr<ScanProgress>& progress) {
  progress->done = 0;
  progress->total = 0;
  std::string last;
  try {
    auto summary = scan_own_library(db, roots, *progress);
    last = summary ? std::move(*summary) : "scan failed: " + summary.error();
  } catch (const std::exception& e) {
    last = fmt::format("scan failed: {}", e.what());
  }
  progress->set_last(std::move(last));
  // Last: whoever sees the scan stopped finds its text in `last`.
  progress->running = false;
}

}  // namespace

Result<std::string> scan_own_library(const std::filesystem::path& db_path, const std::vector<std::string>& roots,
                                     ScanProgress& progress, std::size_t collect_limit) {
  std::vector<std::string> files;
  std::vector<std::string> left_out;
  std::vector<std::string> unopened;
  UnreadFolders unread;
  for (const auto& root : roots) {
    if (can_open_folder(root)) {
      collect_audio_paths(root, files, collect_limit, left_out);
    } else {
      unread.add(root);
      unopened.push_back(root);
    }
  }
  for (const auto& folder : left_out) unread.add(folder);
  const std::vector<std::string> not_text = take_names_not_text(files);
  progress.total = files.size();

  auto db = open_library_db(db_path);
  if (!db) return std::unexpected(db.error());
  const auto loaded = load_known(*db);
  if (!loaded) return std::unexpected(loaded.error());
  const KnownTable& known = *loaded;
  size_t empty_kept = 0;
  for (const auto& root : roots)
    if (holds_no_entry(root) && has_rows_under(known, root)) {
      unread.add(root);
      ++empty_kept;
    }
  const int64_t scan_time = whole_seconds_since_1970(std::chrono::system_clock::now());
  const std::unordered_set<std::string_view> collected(files.begin(), files.end());

  auto upsert_st = db->prepare(kUpsert);
  if (!upsert_st) return std::unexpected(upsert_st.error());

  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  WorkerPool readers(std::min(cores, kMaxReaders) - 1);
  uint64_t new_count = 0;
  uint64_t changed_count = 0;
  uint64_t failed_count = 0;
  std::vector<FileResult> batch;
  for (size_t start = 0; start < files.size(); start += kBatchSize) {
    const size_t count = std::min(kBatchSize, files.size() - start);
    // The tags are read before the transaction begins, so the write lock is
    // held only for the upserts and other writers never wait long.
    batch.assign(count, FileResult{});
    readers.run(count, [&](size_t i) {
      batch[i] = handle_file(files[start + i], known);
      ++progress.done;
    });
    const bool writes = std::any_of(batch.begin(), batch.end(), [](const FileResult& f) {
      return f.kind == FileResult::Kind::New || f.kind == FileResult::Kind::Changed;
    });
    if (!writes) continue;
    auto tx = sqlite::Transaction::begin(*db, false);
    if (!tx) return std::unexpected(tx.error());
    for (size_t i = 0; i < count; ++i) {
      const FileResult& file = batch[i];
      if (file.kind != FileResult::Kind::New && file.kind != FileResult::Kind::Changed) continue;
      // A failed upsert leaves the row as it was, so the next scan reads the
      // file again; only stored rows count as new or changed.
      if (!upsert(*upsert_st, files[start + i], file, scan_time)) ++failed_count;
      else ++(file.kind == FileResult::Kind::New ? new_count : changed_count);
    }
    upsert_st->reset();
    if (auto committed = tx->commit(); !committed) return std::unexpected(committed.error());
  }

  std::vector<std::string_view> gone;
  for (const auto& [path, stamp] : known) {
    if (!collected.contains(path) && !unread.hold(path)) gone.push_back(path);
  }
  // Only rows whose deletion ran count as gone: a row left behind is still
  // listed, and the next scan tries it again.
  size_t gone_count = 0;
  if (!gone.empty()) {
    auto tx = sqlite::Transaction::begin(*db, false);
    if (!tx) return std::unexpected(tx.error());
    auto del = db->prepare("DELETE FROM tracks WHERE path=?1");
    if (del) {
      for (const auto path : gone) {
        del->reset();
        if (del->bind(1, path).run()) ++gone_count;
      }
      del->reset();
    }
    if (auto committed = tx->commit(); !committed) return std::unexpected(committed.error());
  }
  std::string summary =
      fmt::format("{} songs - {} new, {} changed, {} gone", files.size(), new_count, changed_count, gone_count);
  if (failed_count > 0) summary += fmt::format(", {} failed", failed_count);
  if (!left_out.empty())
    summary += fmt::format(" - limit of {} files reached, {} folders not read", collect_limit, left_out.size());
  if (empty_kept > 0) summary += fmt::format(" - {} folders empty, rows kept", empty_kept);
  if (!unopened.empty())
    summary += fmt::format(" - {} folders could not be opened, rows kept: {}", unopened.size(), named(unopened));
  if (!not_text.empty())
    summary += fmt::format(" - {} files left out, their names are not valid text: {}", not_text.size(), named(not_text));
  return summary;
}

void start_own_scan(OwnLib& own) { start_own_scan(own, start_detached); }

void start_own_scan(OwnLib& own, const ThreadStarter& start_thread) {
  auto progress = own.shared_progress();
  if (progress->running.exchange(true)) return;
  // A roots list that cannot be read is not an empty one: scanning it would
  // remove every song.
  auto roots = read_roots(own.db());
  if (!roots) {
    progress->set_last("scan failed: " + roots.error());
    progress->running = false;
    return;
  }
  auto started = start_thread([db = own.db(), roots = std::move(*roots), progress] {
    own_scan_thread(db, roots, progress);
  });
  if (!started) {
    progress->set_last("scan failed: " + started.error());
    progress->running = false;
  }
}

}  // namespace velmo::ownlib
