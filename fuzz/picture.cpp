// A picture from a tag or a pasted cover: the format its leading bytes name,
// whether its container is whole and its size.
#include "fuzz_bytes.hpp"
#include "tagedit/picture_decoders.hpp"
#include "tagedit/picture_size.hpp"
#include "tagedit/picture_structure.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto bytes = velmo::fuzz::as_text(data, size);
  const auto format = velmo::tagedit::sniff_picture(bytes);
  if (!format) return 0;
  velmo::tagedit::container_is_whole(bytes, *format);
  // Small limits reach the path that reads a large picture's structure alone
  // without the fuzzer having to write megabytes.
  const auto found = velmo::tagedit::picture_size(bytes, 64 << 20, 4096);
  if (found && (found->width <= 0 || found->height <= 0)) __builtin_trap();
  return 0;
}
