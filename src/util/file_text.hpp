#pragma once
// Reading a whole file as UTF-8 text. Most of these files may be written by
// other programs or the user (settings, saved playlists, lyrics files, the
// remembered Picard path), so a reader never waits on one: it opens without
// blocking, takes regular files only and stops at a size that fits the file.
#include <cstdint>
#include <filesystem>
#include <string>

#include "util/result.hpp"

namespace velmo {

inline constexpr uint64_t kMiB = uint64_t{1} << 20;
// Settings and saved playlists: far above any real one, small enough to read
// on the window's thread without a felt pause.
inline constexpr uint64_t kSettingsTextLimit = 32 * kMiB;
inline constexpr uint64_t kLyricsTextLimit = 1 * kMiB;
// A file holding one path.
inline constexpr uint64_t kPathTextLimit = 64 * 1024;
// Files of the program's own making with no smaller fitting size.
inline constexpr uint64_t kOwnTextLimit = 256 * kMiB;

// The file's bytes; fails with the file-system error's text (a folder's
// included), "not a regular file" (a FIFO, a device), "larger than {size}" past `max_bytes`,
// or "stream did not contain valid UTF-8".
Result<std::string> read_file_text(const std::filesystem::path& file, uint64_t max_bytes = kOwnTextLimit);

}  // namespace velmo
