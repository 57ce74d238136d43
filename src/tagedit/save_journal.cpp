/*
 * Keeps a list on disk of the folders a running save writes into, so that copies left by a killed
 * process can be found again. A SaveJournal writes the list when made and deletes it when
 * destroyed, holding a process-wide lock in between. remove_stale_song_copies works from a list
 * that outlived its save; it takes no lock and would delete a running save's copy, so it belongs
 * before the first save.
 */
#include "tagedit/save_journal.hpp"

#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <set>

#include "tagedit/song_rewrite.hpp"
#include "util/atomic_file.hpp"
#include "util/file_text.hpp"

namespace velmo::tagedit {

namespace {

constexpr const char* kJournalName = "tag-save-folders.txt";

std::mutex saves;

// The folder the copy of `path` goes into: the song's own, links followed.
std::string real_folder(const std::string& path) {
  // realpath allocates the result with malloc, hence free as the deleter.
  const std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
  if (!real) return "";
  return std::filesystem::path(real.get()).parent_path().string();
}

}  // namespace

SaveJournal::SaveJournal(const std::filesystem::path& data_dir, std::span<const std::string> paths)
    : one_at_a_time_(saves), file_(data_dir / kJournalName) {
  // Songs of one album usually share a folder; the set lists it once.
  std::set<std::string> folders;
  for (const auto& path : paths) {
    // A folder whose name breaks the list's lines is left to the next save there.
    if (auto folder = real_folder(path); !folder.empty() && folder.find('\n') == std::string::npos)
      folders.insert(std::move(folder));
  }
  std::string lines;
  for (const auto& folder : folders) lines += folder + "\n";
  (void)write_file_atomically(file_, lines, {}, 0600);
}

// The members go after this body, so the list is deleted before the lock is released and the next
// save's list cannot be hit.
SaveJournal::~SaveJournal() { ::unlink(file_.c_str()); }

void remove_stale_song_copies(const std::filesystem::path& data_dir) {
  const auto file = data_dir / kJournalName;
  const auto text = read_file_text(file, kSettingsTextLimit);
  if (!text) return;
  std::string_view rest = *text;
  while (!rest.empty()) {
    const auto end = rest.find('\n');
    const std::string_view folder = rest.substr(0, end);
    // Listed folders come from realpath and are absolute; an empty or relative line would lead
    // into the working directory.
    if (folder.starts_with('/')) ::unlink((std::filesystem::path(folder) / kSongCopyName).c_str());
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  ::unlink(file.c_str());
}

}  // namespace velmo::tagedit
