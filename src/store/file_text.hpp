#pragma once
// Reading a whole file as UTF-8 text, for the settings file and saved
// playlists, which hand their text back unchanged.
#include <filesystem>
#include <string>

#include "util/result.hpp"

namespace velmo::store {

// The file's bytes; fails with the file-system error's text, or with
// "stream did not contain valid UTF-8".
Result<std::string> read_file_text(const std::filesystem::path& file);

}  // namespace velmo::store
