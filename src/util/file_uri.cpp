/*
 * Builds the address byte by byte from the path's native text.
 */
#include "util/file_uri.hpp"

#include <fmt/format.h>

namespace velmo {

std::string file_uri(const std::filesystem::path& absolute_path) {
  std::string uri = "file://";
  // unsigned char keeps bytes from 0x80 up positive, so a UTF-8 "é" becomes "%C3%A9".
  for (unsigned char c : absolute_path.native()) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                       c == '.' || c == '_' || c == '~' || c == '/';
    if (plain) uri.push_back(static_cast<char>(c));
    else uri += fmt::format("%{:02X}", c);
  }
  return uri;
}

}  // namespace velmo
