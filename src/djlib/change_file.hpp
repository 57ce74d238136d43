#pragma once
// `dv_sync.txt` in the data folder: the running record, for the DJ program,
// of the song files the player changed ("U"), handed to the tag tool ("W")
// or removed ("D"). One "{code}\t{path}\n" line per file; the player only
// ever appends to it.
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace velmo::djlib {

// Appends one line per path, in order. Nothing is created for an empty list;
// a file that cannot be opened or written is not reported. A path holding a
// tab, line feed or carriage return would forge lines of its own: it gets no
// line, and the diagnostic log says so.
void append_dv_sync(const std::filesystem::path& data_dir, std::string_view code, std::span<const std::string> paths);

}  // namespace velmo::djlib
