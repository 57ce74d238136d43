// Whatever a page sends as arguments, every command row answers with its
// rejection: nothing ends the program and no body acts on them.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <future>
#include <string>

#include "main/command_table.hpp"
#include "main/dispatcher.hpp"

using namespace velmo::command;
using namespace velmo::main;

namespace {

// A value no argument type takes; a structured value unpacked by its body
// may be an object, so it gets a number.
std::string wrong_value(ArgType type) { return type == ArgType::Value ? "1e300" : R"({"x":[true]})"; }

TEST(HostileArguments, EveryCommandRowRejectsThem) {
  AppServices app;
  Dispatcher dispatcher{app, command_table(), 2, 2};
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  for (const CommandSpec& spec : command_table()) {
    std::vector<std::pair<std::string, std::string>> cases = {
        {"an out-of-range number", R"({"x":1e400})"},
        {"a negative out-of-range number", R"({"a":[-1e400]})"},
        {"deep nesting", R"({"x":)" + deep + "}"},
        {"deep nesting alone", deep},
    };
    for (const Param& p : spec.params)
      if (p.type != ArgType::StoreState && p.type != ArgType::OwnLibState) {
        cases.emplace_back("1e400 as " + std::string(p.key), fmt::format(R"({{"{}":1e400}})", p.key));
        cases.emplace_back("a wrong type as " + std::string(p.key),
                           fmt::format(R"({{"{}":{}}})", p.key, wrong_value(p.type)));
      }
    for (const auto& [what, args] : cases) {
      std::promise<CommandResult> answer;
      auto done = answer.get_future();
      ASSERT_TRUE(dispatcher.dispatch({std::string(spec.name), args, false, "main"},
                                      [&](CommandResult r) { answer.set_value(std::move(r)); }));
      const CommandResult r = done.get();
      ASSERT_FALSE(r) << spec.name << ", " << what << ": answered " << *r;
      const bool argument_text = r.error().starts_with("invalid args") || r.error().starts_with("state not managed");
      EXPECT_TRUE(argument_text) << spec.name << ", " << what << ": " << r.error();
      if (what.starts_with("an out-of-range") || what.starts_with("deep")) {
        EXPECT_TRUE(r.error().find("is not valid JSON") != std::string::npos) << spec.name << ": " << r.error();
      }
    }
  }
}

}  // namespace
