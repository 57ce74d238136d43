// A music server's file path and stat answer, named into the song cache.
#include "fuzz_bytes.hpp"
#include "netlib/song_cache.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto parts = velmo::fuzz::split(velmo::fuzz::as_text(data, size), '\n', 2);
  const auto stat = velmo::netlib::read_file_stat(parts[1]);
  const std::string name = velmo::netlib::cached_name(parts[0], stat ? *stat : velmo::netlib::FileStat{});
  // A cached copy stays inside the cache folder.
  if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..") __builtin_trap();
  return 0;
}
