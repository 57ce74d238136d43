// The update manifest, and whether its offer is newer than this build.
#include "fuzz_bytes.hpp"
#include "update/update_manifest.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto offer = velmo::update::read_update_manifest(velmo::fuzz::as_text(data, size));
  if (offer) velmo::update::newer_than(std::move(*offer), "1.2.3");
  return 0;
}
