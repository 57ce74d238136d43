// A Range header against a file of a size the input also gives.
#include <cstring>

#include "fuzz_bytes.hpp"
#include "media/byte_range.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 8) return 0;
  uint64_t file_size = 0;
  std::memcpy(&file_size, data, 8);
  const auto header = velmo::fuzz::as_text(data + 8, size - 8);
  const auto range = velmo::media::resolve_byte_range(header, file_size);
  using Kind = velmo::media::ByteRange::Kind;
  // What is served must lie inside the file.
  if (range.kind != Kind::unsatisfiable && (range.first > file_size || range.length > file_size - range.first))
    __builtin_trap();
  return 0;
}
