// A request to the media server: its request line, header fields and path.
#include "fuzz_bytes.hpp"
#include "media/http_request.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  velmo::media::Request request;
  const auto check = velmo::media::read_request(velmo::fuzz::as_text(data, size), 8 * 1024, "127.0.0.1:8080",
                                                "0123456789abcdef0123456789abcdef", request);
  if (const auto* refusal = std::get_if<velmo::media::Refusal>(&check)) {
    if (refusal->status != 0 && (refusal->status < 400 || refusal->status > 431)) __builtin_trap();
  }
  return 0;
}
