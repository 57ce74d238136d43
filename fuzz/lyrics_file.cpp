// A lyrics file beside a song, as another program or the user wrote it: the
// file reader's UTF-8 check over its bytes, then what its text gives. The
// line and blank checks also meet text that is not UTF-8 elsewhere.
#include "fuzz_bytes.hpp"
#include "lyrics/lyrics_files.hpp"
#include "util/utf8.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto text = velmo::fuzz::as_text(data, size);
  velmo::lyrics::has_time_tags(text);
  velmo::lyrics::is_blank(text);
  if (!velmo::is_valid_utf8(text)) return 0;
  if (const auto read = velmo::lyrics::lyrics_of_file_text(std::string(text), "lrc", "/music/song.lrc"))
    velmo::lyrics::lyrics_result_json(*read);
  return 0;
}
