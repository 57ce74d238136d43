// net.json and the queue of play reports not yet sent: files another program
// or a damaged disk may have written.
#include "fuzz_bytes.hpp"
#include "netlib/net_settings.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto text = velmo::fuzz::as_text(data, size);
  if (const auto cfg = velmo::netlib::read_cfg(text)) {
    // What was read is written back and reads the same.
    const auto again = velmo::netlib::read_cfg(velmo::netlib::cfg_text(*cfg));
    if (!again || velmo::netlib::cfg_text(*again) != velmo::netlib::cfg_text(*cfg)) __builtin_trap();
  }
  if (const auto queue = velmo::netlib::read_play_queue(text)) velmo::netlib::play_queue_text(*queue);
  return 0;
}
