// A music server's play counts.
#include "fuzz_bytes.hpp"
#include "netlib/listing_reader.hpp"
#include "records/play_stat.hpp"

// Parses the bytes as play counts and writes accepted ones out as JSON, dropping the result;
// refused input simply returns.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto stats = velmo::netlib::parse_play_stats(velmo::fuzz::as_text(data, size));
  if (stats) velmo::records::play_stats_json(*stats);
  return 0;
}
