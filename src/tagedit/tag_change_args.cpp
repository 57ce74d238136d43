#include "tagedit/tag_change_args.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "command/args.hpp"

namespace velmo::tagedit {

namespace {

using command::type_mismatch;
using nlohmann::json;

// One TagChange value: a string, or null for the seven that may be left
// out; "art" must be a string.
std::string take_change_field(const json& v, size_t position, TagChange& into) {
  constexpr size_t kArt = kTagChangeKeys.size() - 1;
  if (v.is_null() && position != kArt) return "";
  if (!v.is_string()) return type_mismatch(v, "a string");
  std::optional<std::string>* const fields[] = {&into.title, &into.artist, &into.album, &into.album_artist,
                                                &into.genre, &into.year,   &into.track};
  if (position == kArt)
    into.art = v.get<std::string>();
  else
    *fields[position] = v.get<std::string>();
  return "";
}

}  // namespace

// An object by key (an unknown key is ignored, "art" is required), or an
// array of exactly eight values in key order. Values are checked in order
// before the array's length, as a streaming reader meets them.
Result<TagChange> take_tag_change(const json& change) {
  constexpr size_t kCount = kTagChangeKeys.size();
  if (!change.is_object() && !change.is_array()) return fail(type_mismatch(change, "struct TagChange"));
  TagChange out;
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
    if (const auto it = change.find(kTagChangeKeys[i]); it != change.end())
      if (auto why = take_change_field(*it, i, out); !why.empty()) return fail(why);
  if (!change.contains("art")) return fail("missing field `art`");
  return out;
}

}  // namespace velmo::tagedit
