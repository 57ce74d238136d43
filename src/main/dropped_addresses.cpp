#include "main/dropped_addresses.hpp"

#include <algorithm>

#include "util/text.hpp"

namespace velmo::main {

namespace {

constexpr std::string_view kFileScheme = "file:";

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

}  // namespace velmo::main
