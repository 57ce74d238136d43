#pragma once
// What one command is: its name, the arguments it takes (in order, with their
// JSON types), its kind and its body. Answers are JSON text, so a body that
// wrote its JSON itself (the library listing) passes it through unparsed.
#include <cstdint>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "lyrics/scan.hpp"
#include "command/app_services.hpp"
#include "tagedit/tag_change.hpp"
#include "util/json.hpp"
#include "util/result.hpp"

namespace velmo::main {

// A command's answer as JSON text, or its one failure sentence.
using CommandResult = Result<std::string>;

enum class ArgType {
  Text,       // a JSON string
  Bool,       // true or false
  Number,     // any JSON number, read as a double
  Unsigned,   // an integer from 0 to 2^64-1
  Port,       // an integer from 0 to 65535
  TextList,   // an array of strings
  TagChange,  // the eight keys of a TagChange, or an array of them in order
  ScanItems,  // an array of {"p", "a", "t", "al", "d"} objects
  StoreState,   // the managed `Store`; never read from the JSON
  OwnLibState,  // the managed `OwnLib`; never read from the JSON
};

enum class Kind {
  Immediate,     // runs inside the dispatcher call, on the main thread
  Task,          // runs on the task pool
  // May wait on the network (a music server, the update server): runs on a
  // pool of its own, so that hung peers never hold up quit, close_main or
  // the quick tasks.
  BlockingTask,
};

struct Param {
  std::string_view key;
  ArgType type;
};

using lyrics::ScanItem;

// The arguments of one call after they were taken.
class Args {
 public:
  const std::string& text(std::string_view key) const;
  bool boolean(std::string_view key) const;
  double number(std::string_view key) const;
  uint64_t unsigned_integer(std::string_view key) const;
  uint16_t port(std::string_view key) const;
  std::vector<std::string> text_list(std::string_view key) const;
  const nlohmann::json& json(std::string_view key) const;
  const std::vector<ScanItem>& scan_items() const { return scan_items_; }
  const tagedit::TagChange& tag_change() const { return tag_change_; }
  store::Store& store() const { return *store_; }
  ownlib::OwnLib& own() const { return *own_; }

 private:
  friend Result<Args> take_arguments(std::string_view, std::span<const Param>, std::optional<std::string_view>,
                                     const AppServices&);
  const nlohmann::json& value(std::string_view key) const;
  std::vector<std::pair<std::string_view, nlohmann::json>> values_;
  std::vector<ScanItem> scan_items_;
  tagedit::TagChange tag_change_;
  store::Store* store_ = nullptr;
  ownlib::OwnLib* own_ = nullptr;
};

struct CommandContext {
  std::string_view name;
  std::string_view window;  // label of the window whose page called
  const Args& args;
  AppServices& app;
};

using Handler = CommandResult (*)(CommandContext&);

struct CommandSpec {
  std::string_view name;
  std::vector<Param> params;
  Kind kind;
  Handler handler;
};

// Reads the JSON text of a call's arguments strictly. Text that is not JSON
// (an unpaired surrogate escape among its faults) rejects with "invalid args
// for command `{command}`: the argument text is not valid JSON ({why})".
Result<nlohmann::json> read_arguments_text(std::string_view command, std::string_view args_text);

// Takes the arguments of `command` in order from `args_text`, the JSON text the
// page sent (nullopt for a raw byte body); the text itself is read because
// duplicate keys inside scan items are only visible there. Text that is not
// JSON rejects as read_arguments_text does; then the first failing argument
// rejects with "invalid args `{key}` for command `{command}`: {reason}".
Result<Args> take_arguments(std::string_view command, std::span<const Param> params,
                            std::optional<std::string_view> args_text, const AppServices& app);

// Answer helpers.
inline CommandResult answer_null() { return std::string("null"); }
inline CommandResult answer(const Json& value) { return to_json_text(value); }
inline CommandResult answer_json_text(std::string json_text) { return json_text; }

}  // namespace velmo::main
