// A command's argument text from a page: the first byte picks the kind of
// argument a command asks for, the rest is the JSON text the page sent.
// Structured values go on to the subsystem that unpacks them.
#include "command/app_services.hpp"
#include "command/args.hpp"
#include "fuzz_bytes.hpp"
#include "lyrics/scan_item_args.hpp"
#include "tagedit/tag_change_args.hpp"

namespace {

using velmo::command::ArgType;
using velmo::command::Param;

// One parameter of each kind a command can take from the JSON; the two
// values are a tag change and the lyrics scan's items.
constexpr Param kParams[] = {
    {"text", ArgType::Text},      {"flag", ArgType::Bool},      {"n", ArgType::Number},
    {"count", ArgType::Unsigned}, {"port", ArgType::Port},      {"paths", ArgType::TextList},
    {"change", ArgType::Value},   {"items", ArgType::Value},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const Param& param = kParams[data[0] % std::size(kParams)];
  const velmo::command::AppServices app;
  const auto args =
      velmo::command::take_arguments("fuzz", {&param, 1}, velmo::fuzz::as_text(data + 1, size - 1), app);
  if (!args) return 0;
  // Whatever was taken can be read with its type.
  switch (param.type) {
    case ArgType::Text: args->text(param.key); break;
    case ArgType::Bool: args->boolean(param.key); break;
    case ArgType::Number: args->number(param.key); break;
    case ArgType::Unsigned: args->unsigned_integer(param.key); break;
    case ArgType::Port: args->port(param.key); break;
    case ArgType::TextList: args->text_list(param.key); break;
    case ArgType::Value:
      if (param.key == "change") {
        (void)velmo::tagedit::take_tag_change(args->json(param.key));
      } else {
        (void)velmo::lyrics::take_scan_items(args->json(param.key), args->sent_text());
      }
      break;
    default: break;
  }
  return 0;
}
