#pragma once
// Private to tagedit: what one TagChange does to one tag. Text fields are
// trimmed of Unicode white space first; an empty title, artist, album or
// genre removes the field, an empty album artist leaves it alone. A year or
// track number that is not a number above 0 removes it. A track total, and
// every item the change does not name, stay as they are.
#include <optional>

#include "tagedit/cover.hpp"
#include "tagedit/tag_change.hpp"
#include "tagedit/tag_editors.hpp"

namespace velmo::tagedit {

// `cover` is the prepared new cover, when "art" gave one.
void apply_change(TagEditor& tag, const TagChange& change, const std::optional<Cover>& cover);

}  // namespace velmo::tagedit
