#pragma once
#include <sys/types.h>

#include <filesystem>
#include <string_view>

#include "util/result.hpp"
#include "util/unique_fd.hpp"

namespace velmo {

// A new file with a short hidden name beside `target`, made to replace it
// whole: an existing name, link or not, is never opened. It is removed when
// dropped unless `replace_target` has moved it over the target.
class ReplacementFile {
 public:
  // The file gets `mode` (less the process's umask).
  static Result<ReplacementFile> create(const std::filesystem::path& target, mode_t mode);
  // The same under the fixed hidden `name` beside `target`, so that a copy a
  // crash left behind can be found again: whatever holds that name is
  // removed first (a link itself, never what it leads to).
  static Result<ReplacementFile> create_named(const std::filesystem::path& target, std::string_view name,
                                              mode_t mode);

  ReplacementFile(ReplacementFile&& other) noexcept;
  ReplacementFile& operator=(ReplacementFile&&) = delete;
  ~ReplacementFile();

  int fd() const { return fd_.get(); }
  const std::filesystem::path& path() const { return path_; }

  // Flushes the file to disk, renames it over the target and flushes the
  // folder, so that a crash leaves the old target or the new one.
  Status replace_target();

 private:
  ReplacementFile(std::filesystem::path target, std::filesystem::path path, UniqueFd fd);
  std::filesystem::path target_;
  std::filesystem::path path_;  // empty once renamed or handed on
  UniqueFd fd_;
};

// Writes `bytes` to `target` so that a crash or power cut leaves either the old
// file or the new one, never a half-written one: the bytes go to `temp` in the
// same folder, are flushed to disk, and the temp file is renamed over the
// target. When `temp` is empty a short hidden name beside the target is used,
// always a new file: an existing name, link or not, is never opened.
// The file gets `mode` (less the process's umask); a private file asks for 0600.
Status write_file_atomically(const std::filesystem::path& target, std::string_view bytes,
                             const std::filesystem::path& temp = {}, mode_t mode = 0644);

// Flushes a folder's entries (a rename or link in it) to disk; a folder that
// cannot be opened is left alone.
void sync_folder(const std::filesystem::path& folder);

}  // namespace velmo
