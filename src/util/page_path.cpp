/*
 * Checks paths and words their refusal; a list stops at its first bad path, and an empty list
 * passes.
 */
#include "util/page_path.hpp"

#include "util/utf8.hpp"

namespace velmo {

namespace {

std::string shown(std::string_view path) {
  if (path.empty()) return "\"\"";
  std::string out;
  for (const char c : path) {
    if (c == '\0') out += "\\0";
    else out += c;
  }
  // The path may hold arbitrary bytes, so the message is made valid UTF-8.
  return to_valid_utf8(out);
}

}  // namespace

Status check_page_path(std::string_view path) {
  if (path.starts_with('/') && path.find('\0') == std::string_view::npos) return {};
  return fail("Invalid path: " + shown(path));
}

Status check_page_paths(std::span<const std::string> paths) {
  for (const auto& path : paths)
    if (auto checked = check_page_path(path); !checked) return checked;
  return {};
}

}  // namespace velmo
