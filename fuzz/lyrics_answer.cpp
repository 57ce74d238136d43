// The lyrics service's answer: one record from "get", a list from "search".
#include "fuzz_bytes.hpp"
#include "lyrics/lookup.hpp"
#include "lyrics/lyrics_answer.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto body = velmo::lyrics::read_lyrics_body(velmo::fuzz::as_text(data, size));
  if (!body || !*body) return 0;
  const auto& answer = **body;
  if (answer.is_array())
    for (const auto& record : answer) velmo::lyrics::parse_lyrics_answer(record);
  else
    velmo::lyrics::parse_lyrics_answer(answer);
  return 0;
}
