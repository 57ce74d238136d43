#pragma once
// Reading a whole file as UTF-8 text: the settings file and saved playlists,
// which hand their text back unchanged, and the music-server client's files.
#include <filesystem>
#include <string>

#include "util/result.hpp"

namespace velmo {

// The file's bytes; fails with the file-system error's text, or with
// "stream did not contain valid UTF-8".
Result<std::string> read_file_text(const std::filesystem::path& file);

}  // namespace velmo
