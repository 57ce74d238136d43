#pragma once
// What one command is: its name, the arguments it takes (in order, with their
// JSON types), its kind and its body. Answers are JSON text, so a body that
// wrote its JSON itself (the library listing) passes it through unparsed.
#include <string>
#include <string_view>
#include <vector>

#include "command/app_services.hpp"
#include "command/args.hpp"
#include "util/json.hpp"
#include "util/result.hpp"

namespace velmo::command {

// A command's answer as JSON text, or its one failure sentence.
using CommandResult = Result<std::string>;

enum class Kind {
  Immediate,     // runs inside the dispatcher call, on the main thread
  Task,          // runs on the task pool
  // May wait on the network (a music server, the update server): runs on a
  // pool of its own, so that hung peers never hold up the quick tasks.
  BlockingTask,
  // Runs on the task pool, one after another in the order called: a write
  // that may wait on the disk (its flush can take seconds on a busy machine)
  // and must never be overtaken by an older one.
  OrderedTask,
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

// The rejection of a structured argument that its body unpacks, in the same
// words as the arguments refused before the body.
inline CommandResult reject_argument(const CommandContext& c, std::string_view key, std::string_view reason) {
  return fail(argument_rejection(c.name, key, reason));
}

// Answer helpers.
inline CommandResult answer_null() { return std::string("null"); }
inline CommandResult answer(const Json& value) { return to_json_text(value); }
inline CommandResult answer_json_text(std::string json_text) { return json_text; }

}  // namespace velmo::command
