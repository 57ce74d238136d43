#include "main/reply_envelope.hpp"

#include <string_view>

#include "util/json.hpp"

namespace velmo::main {

using command::CommandResult;

std::string reply_envelope(CommandResult result) {
  if (!result) return "{\"err\":" + to_json_text(Json(result.error())) + "}";
  constexpr std::string_view kOpen = "{\"ok\":";
  std::string& text = *result;
  // One move of the bytes inside the buffer the answer was written in; the
  // buffer grows first only when it has no room left for the seven bytes.
  text.reserve(text.size() + kOpen.size() + 1);
  text.insert(0, kOpen);
  text += '}';
  return std::move(text);
}

}  // namespace velmo::main
