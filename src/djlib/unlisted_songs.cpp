/*
 * Finds songs in the two music folders that the caller does not know yet and builds a row for
 * each. UnlistedSongs::rows takes a copy of the file list from refresh_index, which walks the
 * folders when the list is due, then drops known paths and gets each remaining row from the cache
 * or the reader. The index and the cache have a mutex each, taken one after the other and never
 * nested, so a slow tag read does not hold up the index.
 */
#include "djlib/unlisted_songs.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <chrono>

#include "djlib/dj_access.hpp"
#include "ownlib/audio_file.hpp"
#include "util/file_name.hpp"
#include "util/folder_id.hpp"
#include "util/text.hpp"
#include "util/utf8.hpp"

namespace velmo::djlib {

// refresh_index swaps this back to false before it walks, so a change flagged during a walk brings
// another one at a later listing.
std::atomic<bool> lib_dirty{false};

namespace {

// In seconds and compared with ">": an index exactly 45 s old is still served.
constexpr int64_t kIndexAgeLimit = 45;
// In seconds: at time 100 a file written at 91 is passed over, one written at 90 is taken.
constexpr int64_t kFreshness = 10;
constexpr int kMaxDepth = 12;
constexpr std::array<std::string_view, 13> kAudioExtensions = {
    "mp3", "wav", "ogg", "oga", "m4a", "aac", "wma", "aif", "mp4", "flac", "opus", "aiff", "alac"};

std::string path_text(const std::filesystem::path& path) { return to_valid_utf8(path.native()); }

// A path component as text; "" when it is not valid UTF-8.
std::string component_text(const std::filesystem::path& component) {
  const auto& bytes = component.native();
  return is_valid_utf8(bytes) ? bytes : std::string();
}

// Whole Unix seconds of the last write (links followed); 0 when unreadable or
// before 1970.
int64_t last_write_seconds(const std::filesystem::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || info.st_mtime < 0) return 0;
  return static_cast<int64_t>(info.st_mtime);
}

// Cuts at the first " - " only: the stem "Artist - Song - Live" gives "Song - Live". Without that
// separator the whole stem is the title.
std::string title_from_name(std::string_view name) {
  const auto stem = stem_of(name);
  const auto dash = stem.find(" - ");
  if (dash == std::string_view::npos) return std::string(stem);
  return std::string(trim_white_space(stem.substr(dash + 3)));
}

// Makes a missing tag field and a blank one both "", so callers test for empty alone.
std::string trimmed(const std::optional<std::string>& text) {
  return text ? std::string(trim_white_space(*text)) : std::string();
}

}  // namespace

// Goes by the name alone and never opens the file. An extension that is not valid UTF-8 is turned
// down before it reaches lower_case.
bool is_dj_audio_file(const std::filesystem::path& path) {
  const auto extension = extension_of(path.native());
  if (!is_valid_utf8(extension)) return false;
  return std::ranges::find(kAudioExtensions, lower_case(extension)) != kAudioExtensions.end();
}

// Walks depth first with a stack of its own instead of recursion. `seen` outlives the call, so a
// second walk with the same set skips files the first one listed. Folders that cannot be read are
// passed over without ending the walk.
void walk_dj_folder(const std::filesystem::path& folder, std::unordered_set<std::string>& seen,
                    std::vector<std::filesystem::path>& list) {
  // Each folder still to read carries the ids of the folders above it: a link
  // back to one of them would list its songs again at every level, and a few
  // such links multiply the walk past any time and memory.
  struct Pending {
    std::filesystem::path dir;
    std::vector<FolderId> above;
  };
  std::vector<Pending> stack{{folder, {}}};
  while (!stack.empty()) {
    auto [dir, above] = std::move(stack.back());
    stack.pop_back();
    struct stat info {};
    if (::stat(dir.c_str(), &info) != 0) continue;
    // Compares ids because a link back up has a new path each time. Only the folders above count:
    // one reached through two separate branches is read in both.
    if (std::ranges::find(above, folder_id(info)) != above.end()) continue;
    above.push_back(folder_id(info));
    std::error_code ec;
    // The error_code forms keep an unreadable folder from throwing; if reading breaks off midway,
    // the files found so far stay in the list.
    std::filesystem::directory_iterator entries(dir, ec);
    if (ec) continue;
    for (; entries != std::filesystem::directory_iterator(); entries.increment(ec)) {
      if (ec) break;
      const auto path = dir / entries->path().filename();
      std::error_code status_error;
      if (std::filesystem::is_directory(path, status_error)) {
        // `above` already includes this folder, so its size is 1 at the top and 12 at eleven
        // levels down, which is the last place from which a subfolder is still added.
        if (above.size() <= kMaxDepth && !equals_ascii_nocase(path.filename().native(), "_duplicates"))
          stack.push_back({path, above});
        continue;
      }
      if (!is_dj_audio_file(path)) continue;
      if (seen.insert(lower_case(path_text(path))).second) list.push_back(path);
    }
  }
}

// Gives a row even when the file cannot be read as audio: the duration is then 0 and the title
// comes from the name. `folder` is just the parent's own name, "House" for "/music/House/a.mp3".
records::Row read_unlisted_row(const std::filesystem::path& path, const std::string& text, int64_t mtime) {
  const auto name = component_text(path.filename());
  const auto folder = path.has_parent_path() ? component_text(path.parent_path().filename()) : std::string();
  std::string title, artist, album, genre;
  double duration = 0;
  if (const auto read = ownlib::read_audio_file(path.native())) {
    duration = read->duration;
    if (read->tag) {
      title = trimmed(read->tag->title);
      artist = trimmed(read->tag->artist);
      album = trimmed(read->tag->album);
      genre = trimmed(read->tag->genre);
    }
  }
  if (title.empty()) title = title_from_name(name);
  return {.path = text,
          .title = std::move(title),
          .artist = dj_row_artist(artist, text, name),
          .album = std::move(album),
          .genre = std::move(genre),
          .duration = duration,
          .added = mtime,
          .folder = folder};
}

std::vector<std::filesystem::path> UnlistedSongs::refresh_index(const std::string& root, const std::string& otf,
                                                                 int64_t now) {
  std::lock_guard lock(index_mutex_);
  // The flag is cleared only when age alone does not call for a rebuild, so
  // a change noticed meanwhile is not lost.
  const bool due = now - built_at_ > kIndexAgeLimit || lib_dirty.exchange(false);
  // The walk runs under the index lock, so a listing that arrives meanwhile waits and then gets
  // the new list.
  if (due) {
    std::unordered_set<std::string> seen;
    std::vector<std::filesystem::path> list;
    // `otf` goes first, so a file reachable from both folders is listed under the path found
    // there.
    for (const auto* setting : {&otf, &root}) {
      const auto folder = trim_white_space(*setting);
      if (folder.empty()) continue;
      std::error_code ec;
      if (!std::filesystem::is_directory(std::filesystem::path(folder), ec)) continue;
      walk_dj_folder(std::filesystem::path(folder), seen, list);
    }
    // Set even when neither folder could be walked; the empty list then also stands until the next
    // rebuild.
    built_at_ = now;
    index_ = std::move(list);
  }
  return index_;
}

std::vector<records::Row> UnlistedSongs::rows(const std::string& root, const std::string& otf,
                                              const CaselessTextSet& known, int64_t now) {
  auto paths = refresh_index(root, otf, now);
  std::erase_if(paths, [&](const auto& path) { return known.contains(path_text(path)); });
  // Cut after the known songs are gone, so they use up none of the places; files skipped below as
  // too fresh do.
  if (paths.size() > kMostUnlistedSongs) paths.resize(kMostUnlistedSongs);
  std::vector<records::Row> rows;
  // Held while tags are read, so two listings at once do not read the same file twice.
  std::lock_guard lock(cache_mutex_);
  for (const auto& path : paths) {
    auto key = path_text(path);
    // Taken before the tags are read: if the file changes during the read, the row is stored under
    // the older time and read again at a later listing.
    const auto mtime = last_write_seconds(path);
    if (mtime > now - kFreshness) continue;
    if (const auto it = cache_.find(key); it != cache_.end() && it->second.first == mtime) {
      rows.push_back(it->second.second);
      continue;
    }
    auto row = reader_(path, key, mtime);
    // Replaces the row kept for an earlier write time. `key` may be moved only here, after the
    // reader has used it.
    cache_.insert_or_assign(std::move(key), std::pair{mtime, row});
    rows.push_back(std::move(row));
  }
  return rows;
}

std::vector<records::Row> unlisted_dj_rows(const std::string& root, const std::string& otf,
                                           const CaselessTextSet& known) {
  // Never destroyed: a listing task may still read it while the process ends.
  static auto* songs = new UnlistedSongs;
  const auto now = std::chrono::duration_cast<std::chrono::seconds>(
                       std::chrono::system_clock::now().time_since_epoch()).count();
  // A clock set before 1970 counts as 0, the lowest value last_write_seconds gives.
  return songs->rows(root, otf, known, std::max<int64_t>(now, 0));
}

}  // namespace velmo::djlib
