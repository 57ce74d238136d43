/*
 * Pins down how take_arguments reads a command's JSON arguments against its declared parameters,
 * and the exact sentence it gives on a refusal. A table runs single calls through it and compares
 * the outcome; the other tests read the taken values back, ask for a state that is not registered,
 * and probe the limits of the JSON reader. The order of checks matters throughout: the whole text
 * must parse before any parameter is looked at, and then parameters are taken in their declared
 * order.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string_view>

#include "command/args.hpp"

using velmo::command::AppServices;
using velmo::command::ArgType;
using velmo::command::Param;
using velmo::command::take_arguments;

namespace {

// One call to take_arguments for a command named cmd, with the outcome it must have. The text of a
// rejection is compared whole, so a change of wording in the code under test has to be made here
// too.
struct Case {
  const char* what;
  std::vector<Param> params;
  const char* args;      // the arguments text; nullptr for a raw byte body
  const char* rejection; // nullptr when the arguments are taken
};

TEST(Arguments, TakenStrictlyBeforeTheBody) {
  // "Invalid type" means the JSON value is of the wrong kind, "invalid value" that an integer does
  // not fit: for a port 80.0 is the first and 70000 the second, since 65535 is the largest u16.
  // Byte positions count from 1, so {"text": with its 8 bytes ends at byte 9. For surrogates, a
  // lone high one is reported at the byte after its escape, where its partner should start, and a
  // lone low one at its own last digit; both happen to be byte 16 here.
  const Case cases[] = {
      // each JSON type
      {"text", {{"path", ArgType::Text}}, R"({"path":"/a"})", nullptr},
      {"text refuses null", {{"path", ArgType::Text}}, R"({"path":null})",
       "invalid args `path` for command `cmd`: invalid type: null, expected a string"},
      {"text refuses a number", {{"path", ArgType::Text}}, R"({"path":5})",
       "invalid args `path` for command `cmd`: invalid type: integer `5`, expected a string"},
      {"bool", {{"on", ArgType::Bool}}, R"({"on":false})", nullptr},
      {"bool refuses 0", {{"on", ArgType::Bool}}, R"({"on":0})",
       "invalid args `on` for command `cmd`: invalid type: integer `0`, expected a boolean"},
      {"number takes an integer", {{"k", ArgType::Number}}, R"({"k":1})", nullptr},
      {"number takes a float", {{"k", ArgType::Number}}, R"({"k":1.25})", nullptr},
      {"number refuses a string", {{"width", ArgType::Number}}, R"({"width":"300"})",
       "invalid args `width` for command `cmd`: invalid type: string \"300\", expected f64"},
      {"unsigned", {{"mb", ArgType::Unsigned}}, R"({"mb":18446744073709551615})", nullptr},
      {"unsigned refuses a sign", {{"mb", ArgType::Unsigned}}, R"({"mb":-1})",
       "invalid args `mb` for command `cmd`: invalid value: integer `-1`, expected u64"},
      {"unsigned refuses a fraction", {{"mb", ArgType::Unsigned}}, R"({"mb":1.5})",
       "invalid args `mb` for command `cmd`: invalid type: floating point `1.5`, expected u64"},
      {"port", {{"port", ArgType::Port}}, R"({"port":65535})", nullptr},
      {"port 70000", {{"port", ArgType::Port}}, R"({"port":70000})",
       "invalid args `port` for command `cmd`: invalid value: integer `70000`, expected u16"},
      {"port -1", {{"port", ArgType::Port}}, R"({"port":-1})",
       "invalid args `port` for command `cmd`: invalid value: integer `-1`, expected u16"},
      {"port as float", {{"port", ArgType::Port}}, R"({"port":80.0})",
       "invalid args `port` for command `cmd`: invalid type: floating point `80.0`, expected u16"},
      {"list of text", {{"paths", ArgType::TextList}}, R"({"paths":["a","b"]})", nullptr},
      {"list with a number", {{"paths", ArgType::TextList}}, R"({"paths":["a",1]})",
       "invalid args `paths` for command `cmd`: invalid type: integer `1`, expected a string"},
      {"a value of any shape", {{"v", ArgType::Value}}, R"({"v":[1,{"a":null}]})", nullptr},
      {"a value must be there", {{"v", ArgType::Value}}, R"({})",
       "invalid args `v` for command `cmd`: command cmd missing required key v"},
      // keys
      {"missing key", {{"text", ArgType::Text}}, R"({})",
       "invalid args `text` for command `cmd`: command cmd missing required key text"},
      {"arguments not an object", {{"text", ArgType::Text}}, R"([1])",
       "invalid args `text` for command `cmd`: command cmd missing required key text"},
      // the text is read strictly before any argument
      {"text that is not JSON", {{"text", ArgType::Text}}, R"({"text":)",
       "invalid args for command `cmd`: the argument text is not valid JSON (unexpected end of input at byte 9)"},
      {"text after the object", {{"text", ArgType::Text}}, R"({"text":"a"}x)",
       "invalid args for command `cmd`: the argument text is not valid JSON (invalid literal at byte 13)"},
      {"no arguments, text that is not JSON", {}, "",
       "invalid args for command `cmd`: the argument text is not valid JSON (unexpected end of input at byte 1)"},
      {"unpaired high surrogate escape", {{"text", ArgType::Text}}, R"({"text":"\ud800XYZ"})",
       "invalid args for command `cmd`: the argument text is not valid JSON (unpaired surrogate escape at byte 16)"},
      {"unpaired low surrogate escape", {{"text", ArgType::Text}}, R"({"text":"a\udc00"})",
       "invalid args for command `cmd`: the argument text is not valid JSON (unpaired surrogate escape at byte 16)"},
      {"surrogate pair escape", {{"text", ArgType::Text}}, R"({"text":"\ud83c\udfb5"})", nullptr},
      {"extra keys are ignored", {{"on", ArgType::Bool}}, R"({"on":true,"other":1})", nullptr},
      {"byte body", {{"text", ArgType::Text}}, nullptr,
       "invalid args `text` for command `cmd`: command cmd expected a value for key text but the IPC call used a "
       "bytes payload"},
      {"no arguments, byte body", {}, nullptr, nullptr},
      // the first failing argument rejects; later ones are not examined
      {"first failure wins", {{"on", ArgType::Bool}, {"width", ArgType::Number}, {"height", ArgType::Number}},
       R"({"on":true,"width":"x"})",
       "invalid args `width` for command `cmd`: invalid type: string \"x\", expected f64"},
  };
  // Nothing is registered in it, which is enough because no parameter in the table asks for a
  // state.
  AppServices app;
  for (const Case& c : cases) {
    auto taken =
        take_arguments("cmd", c.params, c.args ? std::optional<std::string_view>(c.args) : std::nullopt, app);
    if (c.rejection) {
      // Asserted, not just expected, because error() may be read only when there is no value.
      ASSERT_FALSE(taken) << c.what;
      EXPECT_EQ(taken.error(), c.rejection) << c.what;
    } else {
      EXPECT_TRUE(taken) << c.what << ": " << (taken ? "" : taken.error());
    }
  }
}

// The getters must give back what was sent, each in the type its parameter declares, and sent_text
// the whole argument text unchanged. The integer 1 under "k" comes back as the double 1.0, as a
// Number takes both forms.
TEST(Arguments, ValuesReadBackWithTheirTypes) {
  AppServices app;
  const std::string_view text = R"({"items":[{"p":"/x.mp3"}],"k":1,"port":8080,"paths":["a"]})";
  const std::vector<Param> params = {
      {"items", ArgType::Value}, {"k", ArgType::Number}, {"port", ArgType::Port}, {"paths", ArgType::TextList}};
  auto taken = take_arguments("cmd", params, text, app);
  // The reads below go through taken, so the test must end here if there is no value.
  ASSERT_TRUE(taken);
  EXPECT_EQ(taken->json("items"), nlohmann::json::parse(R"([{"p":"/x.mp3"}])"));
  EXPECT_EQ(taken->sent_text(), text);
  EXPECT_EQ(taken->number("k"), 1.0);
  EXPECT_EQ(taken->port("port"), 8080);
  EXPECT_EQ(taken->text_list("paths"), std::vector<std::string>{"a"});
}

// A state parameter is filled from the AppServices and not from the JSON. The arguments have no
// key "st", yet the refusal speaks of the state that is not managed and not of a missing key.
TEST(Arguments, UnregisteredStateIsNamed) {
  AppServices app;  // no Store registered
  const std::vector<Param> params = {{"st", ArgType::StoreState}};
  auto taken = take_arguments("list_skins", params, "{}", app);
  ASSERT_FALSE(taken);
  EXPECT_EQ(taken.error(),
            "state not managed for field `st` on command `list_skins`. You must call `.manage()` before using this "
            "command");
}

TEST(Arguments, NumbersOutOfRangeAndDeepNestingAreNotJson) {
  // A double reaches only to about 1.8e308, so 1e400 cannot be held and is refused, not rounded to
  // infinity. The 65 open brackets go one level past the limit of 64. Neither message names the
  // parameter "dur", because both texts fail before parameters are looked at.
  const std::pair<std::string, const char*> cases[] = {
      {R"({"dur":1e400})", "invalid args for command `cmd`: the argument text is not valid JSON "
                           "(number overflow parsing '1e400')"},
      {std::string(65, '[') + std::string(65, ']'),
       "invalid args for command `cmd`: the argument text is not valid JSON (nested deeper than 64 levels)"},
  };
  AppServices app;
  const std::vector<Param> params{{"dur", ArgType::Number}};
  for (const auto& [args, rejection] : cases) {
    auto taken = take_arguments("cmd", params, std::string_view(args), app);
    // The arguments are printed on failure, as these cases have no name of their own.
    ASSERT_FALSE(taken) << args;
    EXPECT_EQ(taken.error(), rejection);
  }
  // Brackets inside texts are no nesting; 64 levels are read.
  const std::string nested = std::string(63, '[') + std::string(63, ']');
  // The object is one level and the 63 arrays under "n" make up the rest, which gives exactly 64.
  // The 100 brackets under "t" would break the limit if they were counted. The extra keys are
  // ignored, so "dur" alone decides the outcome.
  EXPECT_TRUE(take_arguments("cmd", params, R"({"dur":1,"t":")" + std::string(100, '[') + R"(","n":)" + nested + "}",
                             app));
}

}  // namespace
