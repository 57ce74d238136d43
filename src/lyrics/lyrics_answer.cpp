#include "lyrics/lyrics_answer.hpp"

#include "util/json_tree.hpp"
#include "util/utf8.hpp"

namespace velmo::lyrics {

Result<std::optional<nlohmann::json>> read_lyrics_body(std::string_view body) {
  // A body that is not UTF-8 text was not read; one that is not JSON is no answer.
  if (!is_valid_utf8(body)) return fail("stream did not contain valid UTF-8");
  auto parsed = read_json_tree(body);
  if (!parsed) return std::nullopt;
  return std::optional<nlohmann::json>(std::move(*parsed));
}

}  // namespace velmo::lyrics
