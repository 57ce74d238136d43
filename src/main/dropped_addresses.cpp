/*
 * Reads a dropped address list line by line, for two uses. One function works on a copy and blanks
 * the lines whose scheme is not file:, the other collects decoded paths and demands more of a
 * line: the "//", no foreign host, valid escapes. Both trim a line before judging it, and neither
 * keeps state.
 */
#include "main/dropped_addresses.hpp"

#include <algorithm>
#include <optional>

#include "util/percent_decode.hpp"
#include "util/text.hpp"

namespace velmo::main {

namespace {

constexpr std::string_view kFileScheme = "file:";
constexpr std::string_view kLocalFilePrefix = "file://";
constexpr std::string_view kLocalHost = "localhost";

bool starts_with_nocase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && equals_ascii_nocase(text.substr(0, prefix.size()), prefix);
}

// The path of one address line, when it names a file of this computer.
std::optional<std::string> local_file_path(std::string_view address) {
  if (!starts_with_nocase(address, kLocalFilePrefix)) return std::nullopt;
  std::string_view rest = address.substr(kLocalFilePrefix.size());
  if (starts_with_nocase(rest, kLocalHost)) rest.remove_prefix(kLocalHost.size());
  if (!rest.starts_with('/')) return std::nullopt;
  // A file name's own "?" and "#" arrive escaped; bare ones end the path.
  rest = rest.substr(0, rest.find_first_of("?#"));
  auto path = percent_decode(rest);
  if (!path || path->find('\0') != std::string::npos) return std::nullopt;
  return path;
}

bool is_file_address(std::string_view line) {
  return line.size() > kFileScheme.size() && equals_ascii_nocase(line.substr(0, kFileScheme.size()), kFileScheme);
}

}  // namespace

std::string only_local_file_addresses(std::string_view uri_list) {
  std::string kept(uri_list);
  for (size_t at = 0; at < kept.size();) {
    const size_t end = std::min(kept.find('\n', at), kept.size());
    if (!is_file_address(trim_white_space(std::string_view(kept).substr(at, end - at))))
      std::fill(kept.begin() + at, kept.begin() + end, ' ');
    at = end + 1;
  }
  return kept;
}

std::vector<std::string> local_file_paths(std::string_view uri_list) {
  std::vector<std::string> paths;
  while (!uri_list.empty()) {
    const size_t end = std::min(uri_list.find('\n'), uri_list.size());
    if (auto path = local_file_path(trim_white_space(uri_list.substr(0, end)))) paths.push_back(std::move(*path));
    // A last line without a newline makes end + 1 one more than the size, and remove_prefix past
    // the size is undefined.
    uri_list.remove_prefix(std::min(end + 1, uri_list.size()));
  }
  return paths;
}

}  // namespace velmo::main
