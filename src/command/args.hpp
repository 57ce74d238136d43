#pragma once
// The arguments a command declares and how they are taken from the page's
// JSON text before its body runs. Values a subsystem shapes itself (lyrics
// scan items, tag changes) are taken as raw JSON and unpacked by that
// subsystem's command body, so this layer knows no subsystem's records.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "command/app_services.hpp"
#include "util/result.hpp"

namespace velmo::command {

enum class ArgType {
  Text,         // a JSON string
  Bool,         // true or false
  Number,       // any JSON number, read as a double
  Unsigned,     // an integer from 0 to 2^64-1
  Port,         // an integer from 0 to 65535
  TextList,     // an array of strings
  Value,        // any JSON value; the body unpacks and checks it
  StoreState,   // the managed `Store`; never read from the JSON
  OwnLibState,  // the managed `OwnLib`; never read from the JSON
};

struct Param {
  std::string_view key;
  ArgType type;
};

// The arguments of one call after they were taken. Asking for a key the
// command did not declare is a programmer's error.
class Args {
 public:
  const std::string& text(std::string_view key) const;
  bool boolean(std::string_view key) const;
  double number(std::string_view key) const;
  uint64_t unsigned_integer(std::string_view key) const;
  uint16_t port(std::string_view key) const;
  std::vector<std::string> text_list(std::string_view key) const;
  const nlohmann::json& json(std::string_view key) const;
  // The arguments text as the page sent it: a reader that must see what the
  // JSON value hides (a key given twice) reads it; "" for a byte body.
  std::string_view sent_text() const { return sent_text_; }
  store::Store& store() const { return *store_; }
  ownlib::OwnLib& own() const { return *own_; }

 private:
  friend Result<Args> take_arguments(std::string_view, std::span<const Param>, std::optional<std::string_view>,
                                     const AppServices&);
  const nlohmann::json& value(std::string_view key) const;
  std::vector<std::pair<std::string_view, nlohmann::json>> values_;
  std::string_view sent_text_;
  store::Store* store_ = nullptr;
  ownlib::OwnLib* own_ = nullptr;
};

// Reads the JSON text of a call's arguments strictly. Text that is not JSON
// (an unpaired surrogate escape among its faults) rejects with "invalid args
// for command `{command}`: the argument text is not valid JSON ({why})".
Result<nlohmann::json> read_arguments_text(std::string_view command, std::string_view args_text);

// Takes the arguments of `command` in order from `args_text`, the JSON text the
// page sent (nullopt for a raw byte body), which must outlive the Args. Text
// that is not JSON rejects as read_arguments_text does; then the first failing
// argument rejects with argument_rejection's sentence.
Result<Args> take_arguments(std::string_view command, std::span<const Param> params,
                            std::optional<std::string_view> args_text, const AppServices& app);

// "invalid args `{key}` for command `{command}`: {reason}", the sentence of
// every argument that is refused, wherever it is unpacked.
std::string argument_rejection(std::string_view command, std::string_view key, std::string_view reason);

// "invalid type: {what v is}, expected {expected}", in the JSON reader's words,
// for unpackers of structured values.
std::string type_mismatch(const nlohmann::json& v, std::string_view expected);

}  // namespace velmo::command
