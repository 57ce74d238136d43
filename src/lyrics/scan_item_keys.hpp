#pragma once
#include <string>
#include <string_view>

namespace velmo::lyrics {

// The first key given twice inside one object of the "items" array of the
// arguments text, or "" when there is none. The ordinary JSON reader keeps only
// the last of two equal keys, so this looks at the text itself.
std::string first_duplicate_scan_item_key(std::string_view args_text);

}  // namespace velmo::lyrics
