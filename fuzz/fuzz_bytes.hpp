#pragma once
// Helpers the targets share: the input as text, and split into parts.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace velmo::fuzz {

inline std::string_view as_text(const uint8_t* data, size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// The input cut at every `separator`: several arguments from one input, so
// that the corpus files stay readable.
inline std::vector<std::string_view> split(std::string_view text, char separator, size_t parts) {
  std::vector<std::string_view> out;
  while (out.size() + 1 < parts) {
    const size_t at = text.find(separator);
    if (at == std::string_view::npos) break;
    out.push_back(text.substr(0, at));
    text.remove_prefix(at + 1);
  }
  out.push_back(text);
  out.resize(parts);
  return out;
}

}  // namespace velmo::fuzz
