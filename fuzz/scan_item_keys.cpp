// The text of a lyrics scan's arguments, looked at for a key given twice.
#include "fuzz_bytes.hpp"
#include "lyrics/scan_item_keys.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  velmo::lyrics::first_duplicate_scan_item_key(velmo::fuzz::as_text(data, size));
  return 0;
}
