#pragma once
// What the lyrics panel shows whole: at most kMaxLyricLines lines (a line
// with several time tags counts once per tag) of at most kMaxLyricLineChars
// UTF-16 units each. The page cuts anything longer as it reads it; lyrics
// from the web that it would cut are not saved beside the song, so the cut
// is not met again at every showing.
#include <cstddef>
#include <string_view>

namespace velmo::lyrics {

inline constexpr size_t kMaxLyricLines = 5000;
inline constexpr size_t kMaxLyricLineChars = 500;

// Whether the panel would leave part of `text` out.
bool lyrics_would_be_cut(std::string_view text);

}  // namespace velmo::lyrics
