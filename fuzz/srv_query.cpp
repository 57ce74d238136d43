// The query of a media-server song or cover request for a music server's
// file, and the content types named from a path or a picture's bytes.
#include "fuzz_bytes.hpp"
#include "netlib/srv_query.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto text = velmo::fuzz::as_text(data, size);
  const std::string path = velmo::netlib::song_path_of_query(text);
  velmo::netlib::song_content_type(path);
  velmo::netlib::cover_content_type(text);
  return 0;
}
