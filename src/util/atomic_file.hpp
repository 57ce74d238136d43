#pragma once
#include <sys/types.h>

#include <filesystem>
#include <string_view>

#include "util/result.hpp"

namespace velmo {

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
