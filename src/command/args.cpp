/*
 * Turns the JSON text of a call into type-checked arguments, or into one sentence saying why it
 * was refused. take_arguments parses the text and walks the declared parameters in order: managed
 * states come from AppServices, other values are looked up by key, checked and copied into the
 * Args. The first failure ends the walk. The typed getters do not check again, so a body must read
 * each key with the getter that matches its declared ArgType.
 */
#include "command/args.hpp"

#include <fmt/format.h>

#include <cassert>
#include <limits>

#include "util/json_sax.hpp"

namespace velmo::command {

namespace {

using nlohmann::json;

// How a value that has the wrong type is described, in the JSON reader's words.
std::string describe(const json& v) {
  switch (v.type()) {
    case json::value_t::null: return "null";
    case json::value_t::boolean: return fmt::format("boolean `{}`", v.get<bool>());
    // The parser stores integers from 0 up as unsigned, so among parsed values only negative ones
    // reach the number_integer case.
    case json::value_t::number_unsigned: return fmt::format("integer `{}`", v.get<uint64_t>());
    case json::value_t::number_integer: return fmt::format("integer `{}`", v.get<int64_t>());
    // dump() writes 1.0 as 1.0, so a whole float is not mistaken for an integer in the sentence.
    case json::value_t::number_float: return fmt::format("floating point `{}`", v.dump());
    case json::value_t::string: return fmt::format("string {}", v.dump());
    case json::value_t::array: return "sequence";
    case json::value_t::object: return "map";
    default: return "value";
  }
}

// "" when `v` has the argument's type, else the reason.
std::string check_type(const json& v, ArgType type) {
  // With no default case, a compiler's switch warning can point out an ArgType added without a
  // check.
  switch (type) {
    case ArgType::Text: return v.is_string() ? "" : type_mismatch(v, "a string");
    case ArgType::Bool: return v.is_boolean() ? "" : type_mismatch(v, "a boolean");
    case ArgType::Number: return v.is_number() ? "" : type_mismatch(v, "f64");
    case ArgType::Unsigned:
      if (v.is_number_unsigned()) return "";
      // A negative integer has the right type but the wrong range: -1 gives "invalid value:
      // integer `-1`, expected u64", while 1.5 falls through to "invalid type".
      if (v.is_number_integer()) return fmt::format("invalid value: {}, expected u64", describe(v));
      return type_mismatch(v, "u64");
    case ArgType::Port:
      // The range is checked here because the port getter narrows to 16 bits: 65535 passes, 70000
      // is refused as an invalid value and 80.5 as an invalid type.
      if (v.is_number_unsigned() && v.get<uint64_t>() <= 65535) return "";
      if (v.is_number_integer()) return fmt::format("invalid value: {}, expected u16", describe(v));
      return type_mismatch(v, "u16");
    case ArgType::TextList:
      if (!v.is_array()) return type_mismatch(v, "a sequence");
      // An empty array passes. The reason describes the first wrong element, not the array: ["a",
      // 3] gives "invalid type: integer `3`, expected a string".
      for (const auto& e : v)
        if (!e.is_string()) return type_mismatch(e, "a string");
      return "";
    case ArgType::Value:
    // take_arguments handles the two states before it calls this check, so these cases only
    // complete the switch.
    case ArgType::StoreState:
    case ArgType::OwnLibState: return "";
  }
  assert(!"an argument type without a check");
  return "";
}

// The JSON reader's account of where and why the text stops being JSON,
// without its error code and its echo of the text.
std::string syntax_fault(const json::parse_error& e) {
  const std::string_view what = e.what();
  if (what.find("surrogate") != std::string_view::npos)
    return fmt::format("unpaired surrogate escape at byte {}", e.byte);
  std::string_view why = what;
  // Keeps the part between " - " and "; ": "... while parsing value - unexpected end of input;
  // expected ..." becomes "unexpected end of input". If either mark is absent, nothing is cut on
  // that side. The view points into e.what(), so it is formatted while the exception is alive.
  if (const auto dash = why.find(" - "); dash != std::string_view::npos) why.remove_prefix(dash + 3);
  why = why.substr(0, why.find("; "));
  return fmt::format("{} at byte {}", why, e.byte);
}

// Arrays and objects nested past this are refused before they are read:
// copying and writing JSON recurse once per level, and no command's arguments
// go deeper than a few levels.
constexpr size_t kMaxNesting = 64;

}  // namespace

std::string argument_rejection(std::string_view command, std::string_view key, std::string_view reason) {
  return fmt::format("invalid args `{}` for command `{}`: {}", key, command, reason);
}

std::string type_mismatch(const json& v, std::string_view expected) {
  return fmt::format("invalid type: {}, expected {}", describe(v), expected);
}

Result<json> read_arguments_text(std::string_view command, std::string_view args_text) {
  const auto not_json = [&](std::string_view why) {
    return fail(fmt::format("invalid args for command `{}`: the argument text is not valid JSON ({})", command, why));
  };
  if (nesting_past(args_text, kMaxNesting)) return not_json(fmt::format("nested deeper than {} levels", kMaxNesting));
  try {
    return json::parse(args_text);
  } catch (const json::parse_error& e) {
    // parse_error derives from json::exception, so its handler has to stand first to supply the
    // byte position.
    return not_json(syntax_fault(e));
  } catch (const json::exception& e) {
    return not_json(json_reader_fault(e));  // a number out of range
  }
}

Result<Args> take_arguments(std::string_view command, std::span<const Param> params,
                            std::optional<std::string_view> args_text, const AppServices& app) {
  json parsed;
  if (args_text) {
    auto read = read_arguments_text(command, *args_text);
    if (!read) return std::unexpected(read.error());
    parsed = std::move(*read);
  }
  // Null marks a raw byte body. A command that declares only managed states still succeeds with
  // one; the first parameter that needs a value is refused.
  const json* args = args_text ? &parsed : nullptr;
  Args taken;
  if (args_text) taken.sent_text_ = *args_text;
  auto reject = [&](std::string_view key, std::string_view reason) {
    return fail(argument_rejection(command, key, reason));
  };
  for (const Param& p : params) {
    if (p.type == ArgType::StoreState || p.type == ArgType::OwnLibState) {
      const bool is_store = p.type == ArgType::StoreState;
      if ((is_store && !app.store) || (!is_store && !app.own))
        return fail(fmt::format(
            "state not managed for field `{}` on command `{}`. You must call `.manage()` before using this command",
            p.key, command));
      if (is_store) taken.store_ = app.store;
      else taken.own_ = app.own;
      continue;
    }
    if (args == nullptr)
      return reject(p.key, fmt::format("command {} expected a value for key {} but the IPC call used a bytes payload",
                                       command, p.key));
    // JSON that is not an object, such as [], is reported as a missing key. A key present with
    // null is not missing: it goes on to check_type, where only Value accepts it.
    auto it = args->is_object() ? args->find(p.key) : args->end();
    if (!args->is_object() || it == args->end())
      return reject(p.key, fmt::format("command {} missing required key {}", command, p.key));
    if (auto why = check_type(*it, p.type); !why.empty()) return reject(p.key, why);
    // The value is copied because the parsed document ends with this call. The key stays a view,
    // so the text behind the Param must outlive the Args.
    taken.values_.emplace_back(p.key, *it);
  }
  return taken;
}

const nlohmann::json& Args::value(std::string_view key) const {
  for (const auto& [k, v] : values_)
    if (k == key) return v;
  // Only a body asking for a key its row did not declare gets here.
  assert(!"a command body asked for an argument its row does not declare");
  // Static, so the returned reference stays valid. Where assert is compiled out, json() hands this
  // null on and the typed getters throw the library's type error on it.
  static const nlohmann::json kNull;
  return kNull;
}

// The reference points into this Args and must not be kept longer than it.
const std::string& Args::text(std::string_view key) const { return value(key).get_ref<const std::string&>(); }
bool Args::boolean(std::string_view key) const { return value(key).get<bool>(); }
double Args::number(std::string_view key) const { return value(key).get<double>(); }
uint64_t Args::unsigned_integer(std::string_view key) const { return value(key).get<uint64_t>(); }
// The cast loses nothing for a key declared as Port, since check_type let through at most 65535.
uint16_t Args::port(std::string_view key) const { return static_cast<uint16_t>(value(key).get<uint64_t>()); }
std::vector<std::string> Args::text_list(std::string_view key) const {
  return value(key).get<std::vector<std::string>>();
}
const nlohmann::json& Args::json(std::string_view key) const { return value(key); }

}  // namespace velmo::command
