// A raw AAC file, walked frame by frame for its length.
#include <cmath>

#include "fuzz_bytes.hpp"
#include "ownlib/adts.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto seconds = velmo::ownlib::adts_duration_of({data, size});
  if (seconds && !(std::isfinite(*seconds) && *seconds >= 0)) __builtin_trap();
  return 0;
}
