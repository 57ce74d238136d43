// A lyrics file beside a song, as another program or the user wrote it.
#include "fuzz_bytes.hpp"
#include "lyrics/lyrics_files.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto text = velmo::fuzz::as_text(data, size);
  const auto& folder = velmo::fuzz::scratch_folder();
  velmo::fuzz::write_file(folder / "song.lrc", text);
  const auto read = velmo::lyrics::read_lyrics((folder / "song.mp3").string());
  velmo::lyrics::lyrics_result_json(read);
  velmo::lyrics::has_time_tags(text);
  velmo::lyrics::is_blank(text);
  return 0;
}
