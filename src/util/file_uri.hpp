#pragma once
// The file:// address of a local path, for the desktop's default opener.
#include <filesystem>
#include <string>

namespace velmo {

// Every byte of the path but letters, digits, "-._~" and "/" is written as
// %XX, so blanks, "#", "?" and non-ASCII names survive the trip.
std::string file_uri(const std::filesystem::path& absolute_path);

}  // namespace velmo
