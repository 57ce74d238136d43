#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <limits>

#include "command/command.hpp"
#include "lyrics/scan_item_keys.hpp"
#include "util/json_sax.hpp"

namespace velmo::main {

namespace {

using nlohmann::json;

// How a value that has the wrong type is described, in the JSON reader's words.
std::string describe(const json& v) {
  switch (v.type()) {
    case json::value_t::null: return "null";
    case json::value_t::boolean: return fmt::format("boolean `{}`", v.get<bool>());
    case json::value_t::number_unsigned: return fmt::format("integer `{}`", v.get<uint64_t>());
    case json::value_t::number_integer: return fmt::format("integer `{}`", v.get<int64_t>());
    case json::value_t::number_float: return fmt::format("floating point `{}`", v.dump());
    case json::value_t::string: return fmt::format("string {}", v.dump());
    case json::value_t::array: return "sequence";
    case json::value_t::object: return "map";
    default: return "value";
  }
}

std::string mismatch(const json& v, std::string_view expected) {
  return fmt::format("invalid type: {}, expected {}", describe(v), expected);
}

// "" when `v` has the argument's type, else the reason.
std::string check_type(const json& v, ArgType type) {
  switch (type) {
    case ArgType::Text: return v.is_string() ? "" : mismatch(v, "a string");
    case ArgType::Bool: return v.is_boolean() ? "" : mismatch(v, "a boolean");
    case ArgType::Number: return v.is_number() ? "" : mismatch(v, "f64");
    case ArgType::Unsigned:
      if (v.is_number_unsigned()) return "";
      if (v.is_number_integer()) return fmt::format("invalid value: {}, expected u64", describe(v));
      return mismatch(v, "u64");
    case ArgType::Port:
      if (v.is_number_unsigned() && v.get<uint64_t>() <= 65535) return "";
      if (v.is_number_integer()) return fmt::format("invalid value: {}, expected u16", describe(v));
      return mismatch(v, "u16");
    case ArgType::TextList:
      if (!v.is_array()) return mismatch(v, "a sequence");
      for (const auto& e : v)
        if (!e.is_string()) return mismatch(e, "a string");
      return "";
    case ArgType::TagChange:
      return v.is_object() || v.is_array() ? "" : mismatch(v, "struct TagChange");
    case ArgType::ScanItems: return v.is_array() ? "" : mismatch(v, "a sequence");
    case ArgType::StoreState:
    case ArgType::OwnLibState: return "";
  }
  return "";
}

// p, a, t and al must be strings, d a number.
std::string take_scan_field(const json& v, size_t position, ScanItem& into) {
  if (position == 4) {
    if (!v.is_number()) return mismatch(v, "f64");
    into.duration = v.get<double>();
    return "";
  }
  if (!v.is_string()) return mismatch(v, "a string");
  std::string* const fields[] = {&into.path, &into.artist, &into.title, &into.album};
  *fields[position] = v.get<std::string>();
  return "";
}

// An object by key, or an array of one to five values by position (p, a, t,
// al, d) with the defaults for those missing at the end.
Result<ScanItem> take_scan_item(const json& item) {
  constexpr std::array<const char*, 5> kKeys = {"p", "a", "t", "al", "d"};
  ScanItem s;
  if (item.is_array()) {
    if (item.empty()) return fail("invalid length 0, expected struct ScanItem with 5 elements");
    if (item.size() > kKeys.size())
      return fail(fmt::format("invalid length {}, expected fewer elements in array", item.size()));
    for (size_t i = 0; i < item.size(); ++i)
      if (auto why = take_scan_field(item[i], i, s); !why.empty()) return fail(why);
    return s;
  }
  if (!item.is_object()) return fail(mismatch(item, "struct ScanItem"));
  if (!item.contains("p")) return fail("missing field `p`");
  for (size_t i = 0; i < kKeys.size(); ++i)
    if (const auto it = item.find(kKeys[i]); it != item.end())
      if (auto why = take_scan_field(*it, i, s); !why.empty()) return fail(why);
  return s;
}

// One TagChange value: a string, or null for the seven that may be left
// out; "art" must be a string.
std::string take_change_field(const json& v, size_t position, tagedit::TagChange& into) {
  constexpr size_t kArt = tagedit::kTagChangeKeys.size() - 1;
  if (v.is_null() && position != kArt) return "";
  if (!v.is_string()) return mismatch(v, "a string");
  std::optional<std::string>* const fields[] = {&into.title, &into.artist, &into.album, &into.album_artist,
                                                &into.genre, &into.year,   &into.track};
  if (position == kArt) into.art = v.get<std::string>();
  else *fields[position] = v.get<std::string>();
  return "";
}

// An object by key (an unknown key is ignored, "art" is required), or an
// array of exactly eight values in key order. Values are checked in order
// before the array's length, as a streaming reader meets them.
Result<tagedit::TagChange> take_tag_change(const json& change) {
  constexpr size_t kCount = tagedit::kTagChangeKeys.size();
  tagedit::TagChange out;
  if (change.is_array()) {
    for (size_t i = 0; i < std::min(change.size(), kCount); ++i)
      if (auto why = take_change_field(change[i], i, out); !why.empty()) return fail(why);
    if (change.size() < kCount)
      return fail(fmt::format("invalid length {}, expected struct TagChange with {} elements", change.size(), kCount));
    if (change.size() > kCount)
      return fail(fmt::format("invalid length {}, expected fewer elements in array", change.size()));
    return out;
  }
  for (size_t i = 0; i < kCount; ++i)
    if (const auto it = change.find(tagedit::kTagChangeKeys[i]); it != change.end())
      if (auto why = take_change_field(*it, i, out); !why.empty()) return fail(why);
  if (!change.contains("art")) return fail("missing field `art`");
  return out;
}

Result<std::vector<ScanItem>> take_scan_items(const json& items, std::string_view args_text) {
  if (auto dup = first_duplicate_scan_item_key(args_text); !dup.empty())
    return fail(fmt::format("duplicate field `{}`", dup));
  std::vector<ScanItem> out;
  out.reserve(items.size());
  for (const auto& item : items) {
    auto taken = take_scan_item(item);
    if (!taken) return std::unexpected(taken.error());
    out.push_back(std::move(*taken));
  }
  return out;
}

// The JSON reader's account of where and why the text stops being JSON,
// without its error code and its echo of the text.
std::string syntax_fault(const json::parse_error& e) {
  const std::string_view what = e.what();
  if (what.find("surrogate") != std::string_view::npos)
    return fmt::format("unpaired surrogate escape at byte {}", e.byte);
  std::string_view why = what;
  if (const auto dash = why.find(" - "); dash != std::string_view::npos) why.remove_prefix(dash + 3);
  why = why.substr(0, why.find("; "));
  return fmt::format("{} at byte {}", why, e.byte);
}

// Arrays and objects nested past this are refused before they are read:
// copying and writing JSON recurse once per level, and no command's arguments
// go deeper than a few levels.
constexpr size_t kMaxNesting = 64;

}  // namespace

Result<json> read_arguments_text(std::string_view command, std::string_view args_text) {
  const auto not_json = [&](std::string_view why) {
    return fail(fmt::format("invalid args for command `{}`: the argument text is not valid JSON ({})", command, why));
  };
  if (nesting_past(args_text, kMaxNesting)) return not_json(fmt::format("nested deeper than {} levels", kMaxNesting));
  try {
    return json::parse(args_text);
  } catch (const json::parse_error& e) {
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
  const json* args = args_text ? &parsed : nullptr;
  Args taken;
  auto reject = [&](std::string_view key, std::string_view reason) {
    return fail(fmt::format("invalid args `{}` for command `{}`: {}", key, command, reason));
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
    auto it = args->is_object() ? args->find(p.key) : args->end();
    if (!args->is_object() || it == args->end())
      return reject(p.key, fmt::format("command {} missing required key {}", command, p.key));
    if (auto why = check_type(*it, p.type); !why.empty()) return reject(p.key, why);
    if (p.type == ArgType::ScanItems) {
      auto items = take_scan_items(*it, *args_text);
      if (!items) return reject(p.key, items.error());
      taken.scan_items_ = std::move(*items);
    }
    if (p.type == ArgType::TagChange) {
      auto change = take_tag_change(*it);
      if (!change) return reject(p.key, change.error());
      taken.tag_change_ = std::move(*change);
    }
    taken.values_.emplace_back(p.key, *it);
  }
  return taken;
}

const nlohmann::json& Args::value(std::string_view key) const {
  for (const auto& [k, v] : values_)
    if (k == key) return v;
  static const nlohmann::json kNull;
  return kNull;  // only reachable by a body asking for a key it did not declare
}

const std::string& Args::text(std::string_view key) const { return value(key).get_ref<const std::string&>(); }
bool Args::boolean(std::string_view key) const { return value(key).get<bool>(); }
double Args::number(std::string_view key) const { return value(key).get<double>(); }
uint64_t Args::unsigned_integer(std::string_view key) const { return value(key).get<uint64_t>(); }
uint16_t Args::port(std::string_view key) const { return static_cast<uint16_t>(value(key).get<uint64_t>()); }
std::vector<std::string> Args::text_list(std::string_view key) const {
  return value(key).get<std::vector<std::string>>();
}
const nlohmann::json& Args::json(std::string_view key) const { return value(key); }

}  // namespace velmo::main
