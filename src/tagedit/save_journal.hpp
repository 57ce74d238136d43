#pragma once
// A tag save writes a whole copy of each song beside it before the rename.
// A crash or kill in the middle leaves that copy, as large as the song, under
// its fixed hidden name: while a save runs, the folders it writes into are
// listed in the data folder, and the next start removes the copies the list
// names.
#include <filesystem>
#include <mutex>
#include <span>
#include <string>

namespace velmo::tagedit {

// Lists the real folders of `paths` in data_dir/"tag-save-folders.txt" for
// its lifetime; one save at a time holds it.
class SaveJournal {
 public:
  SaveJournal(const std::filesystem::path& data_dir, std::span<const std::string> paths);
  ~SaveJournal();
  SaveJournal(const SaveJournal&) = delete;
  SaveJournal& operator=(const SaveJournal&) = delete;

 private:
  std::unique_lock<std::mutex> one_at_a_time_;
  std::filesystem::path file_;
};

// Removes the song copies of the saves the list names, then the list.
void remove_stale_song_copies(const std::filesystem::path& data_dir);

}  // namespace velmo::tagedit
