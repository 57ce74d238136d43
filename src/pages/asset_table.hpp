#pragma once
// The front end's files, compiled into the program: each one brotli stream.
#include <cstddef>
#include <span>
#include <string_view>

namespace velmo::pages {

struct AssetEntry {
  std::string_view path;  // begins with "/"
  const unsigned char* stored;
  size_t stored_size;
  size_t raw_size;
};

// The table the build generated, sorted by path (byte order).
std::span<const AssetEntry> embedded_assets();

}  // namespace velmo::pages
