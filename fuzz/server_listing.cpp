// A music server's library listing and the rows of its changes.
#include <algorithm>
#include <cstdlib>

#include "fuzz_bytes.hpp"
#include "netlib/listing_reader.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto text = velmo::fuzz::as_text(data, size);
  const auto whole = velmo::netlib::parse_dump(text);
  // The offline copy keeps some songs and only checks the others: its
  // verdict must be the whole reading's, fault text included.
  const auto kept = velmo::netlib::parse_dump_keeping(text, [](std::string_view path) { return path.size() % 2 == 0; });
  if (whole.has_value() != kept.has_value() || (!whole && whole.error() != kept.error())) std::abort();
  if (whole && static_cast<size_t>(std::ranges::count_if(whole->tracks, [](const auto& row) {
                 return row.path.size() % 2 == 0;
               })) != kept->tracks.size())
    std::abort();
  velmo::netlib::parse_rows(text);
  return 0;
}
