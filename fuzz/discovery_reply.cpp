// A datagram answering the music-server discovery.
#include "fuzz_bytes.hpp"
#include "netlib/discovery.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  velmo::netlib::parse_reply(velmo::fuzz::as_text(data, size));
  return 0;
}
