// A command's argument text from a page: the first byte picks the kind of
// argument a command asks for, the rest is the JSON text the page sent.
#include "fuzz_bytes.hpp"
#include "main/command.hpp"

namespace {

using velmo::main::ArgType;
using velmo::main::Param;

// One parameter of each kind a command can take from the JSON.
constexpr Param kParams[] = {
    {"text", ArgType::Text},         {"flag", ArgType::Bool},     {"n", ArgType::Number},
    {"count", ArgType::Unsigned},    {"port", ArgType::Port},     {"paths", ArgType::TextList},
    {"change", ArgType::TagChange},  {"items", ArgType::ScanItems},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const Param& param = kParams[data[0] % std::size(kParams)];
  const velmo::main::AppServices app;
  const auto args = velmo::main::take_arguments("fuzz", {&param, 1}, velmo::fuzz::as_text(data + 1, size - 1), app);
  if (!args) return 0;
  // Whatever was taken can be read with its type.
  switch (param.type) {
    case ArgType::Text: args->text(param.key); break;
    case ArgType::Bool: args->boolean(param.key); break;
    case ArgType::Number: args->number(param.key); break;
    case ArgType::Unsigned: args->unsigned_integer(param.key); break;
    case ArgType::Port: args->port(param.key); break;
    case ArgType::TextList: args->text_list(param.key); break;
    default: break;
  }
  return 0;
}
