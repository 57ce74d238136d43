// A package with its minisign signature and public-key lines, the three
// parts of the input split at NUL bytes.
#include "fuzz_bytes.hpp"
#include "update/minisign.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto parts = velmo::fuzz::split(velmo::fuzz::as_text(data, size), '\0', 3);
  velmo::update::verify_minisign(parts[0], parts[1], parts[2]);
  return 0;
}
