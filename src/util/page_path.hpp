#pragma once
// Paths a page hands in. A text holding NUL names another file than it shows
// (the system reads only up to the NUL), and an empty or relative one lands
// in the program's working folder; neither may touch a file.
#include <span>
#include <string>
#include <string_view>

#include "util/result.hpp"

namespace velmo {

// Passes an absolute path without NUL; otherwise fails with
// "Invalid path: {path}", a NUL shown as "\0" and an empty path as "".
Status check_page_path(std::string_view path);

// The first path that fails fails the whole list.
Status check_page_paths(std::span<const std::string> paths);

}  // namespace velmo
