#include "lyrics/scan_item_args.hpp"

#include <fmt/format.h>

#include <array>

#include "command/args.hpp"
#include "lyrics/scan_item_keys.hpp"

namespace velmo::lyrics {

namespace {

using command::type_mismatch;
using nlohmann::json;

// p, a, t and al must be strings, d a number.
std::string take_scan_field(const json& v, size_t position, ScanItem& into) {
  if (position == 4) {
    if (!v.is_number()) return type_mismatch(v, "f64");
    into.duration = v.get<double>();
    return "";
  }
  if (!v.is_string()) return type_mismatch(v, "a string");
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
  if (!item.is_object()) return fail(type_mismatch(item, "struct ScanItem"));
  if (!item.contains("p")) return fail("missing field `p`");
  for (size_t i = 0; i < kKeys.size(); ++i)
    if (const auto it = item.find(kKeys[i]); it != item.end())
      if (auto why = take_scan_field(*it, i, s); !why.empty()) return fail(why);
  return s;
}

}  // namespace

Result<std::vector<ScanItem>> take_scan_items(const json& items, std::string_view args_text) {
  if (!items.is_array()) return fail(type_mismatch(items, "a sequence"));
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

}  // namespace velmo::lyrics
