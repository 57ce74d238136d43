// A music server's library listing and the rows of its changes.
#include "fuzz_bytes.hpp"
#include "netlib/listing_reader.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto text = velmo::fuzz::as_text(data, size);
  velmo::netlib::parse_dump(text);
  velmo::netlib::parse_rows(text);
  return 0;
}
