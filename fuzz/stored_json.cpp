// Settings and saved playlists: the check that their text is one JSON value,
// and a playlist's name made safe for a file name.
#include "fuzz_bytes.hpp"
#include "store/json_check.hpp"
#include "store/playlists.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto text = velmo::fuzz::as_text(data, size);
  velmo::store::check_json_text(text);
  const std::string name = velmo::store::sanitize_playlist_name(text);
  if (name.find('/') != std::string::npos || name.find('\0') != std::string::npos) __builtin_trap();
  return 0;
}
