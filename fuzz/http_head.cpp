// The status line and header block of a music server's answer.
#include "fuzz_bytes.hpp"
#include "netlib/http_head.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto bytes = velmo::fuzz::as_text(data, size);
  const auto head = velmo::netlib::read_http_head(bytes);
  if (head && head->body_offset > bytes.size()) __builtin_trap();
  return 0;
}
