#pragma once
// How a request's Range header applies to a file of known size.
#include <cstdint>
#include <optional>
#include <string_view>

namespace velmo::media {

struct ByteRange {
  enum class Kind { whole, partial, unsatisfiable };
  Kind kind = Kind::whole;
  std::uint64_t first = 0;   // first byte served
  std::uint64_t length = 0;  // number of bytes served
};

// One range "bytes=a-b", "bytes=a-" or "bytes=-n" serves that part, clamped to
// the file. A range that starts at or past the end (or asks for the last 0
// bytes) cannot be satisfied. A header that is absent, malformed or names
// several ranges is ignored: the whole file is served, as HTTP allows.
ByteRange resolve_byte_range(std::optional<std::string_view> header, std::uint64_t size);

}  // namespace velmo::media
