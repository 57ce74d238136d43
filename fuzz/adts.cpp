// A raw AAC file, walked frame by frame for its length.
#include <cmath>

#include "fuzz_bytes.hpp"
#include "ownlib/adts.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto file = velmo::fuzz::scratch_folder() / "song.aac";
  velmo::fuzz::write_file(file, velmo::fuzz::as_text(data, size));
  const auto seconds = velmo::ownlib::adts_duration(file.string());
  if (seconds && !(std::isfinite(*seconds) && *seconds >= 0)) __builtin_trap();
  return 0;
}
