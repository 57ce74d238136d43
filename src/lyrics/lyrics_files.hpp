#pragma once
// A song's lyrics beside it: "<song>.lrc" (read first, and the one written),
// "<song>.txt", then the lyrics item of the song's own tags.
#include <optional>
#include <string>
#include <string_view>

#include "util/result.hpp"

namespace velmo::lyrics {

struct LyricsResult {
  std::string text;
  bool synced = false;  // the text carries LRC time tags
  std::string src;      // "lrc", "txt", "tag", "lrclib"; empty when nothing was found
  std::string file;     // the file beside the song read or written; empty for "tag"
};

// {"text","synced","src","file"} in that order, compact; never null.
std::string lyrics_result_json(const LyricsResult& result);

// Empty, or only Unicode White_Space (a byte-order mark is not white space).
bool is_blank(std::string_view text);

// True when a line, after its leading white space, starts "[" and a digit
// and has its first ":" at byte 2, 3 or 4, and is at least 5 bytes long.
bool has_time_tags(std::string_view text);

// What a lyrics file's UTF-8 text gives as `src`, read from `file`: nothing
// when it is blank.
std::optional<LyricsResult> lyrics_of_file_text(std::string text, std::string_view src, std::string file);

// The song's path with its file name's last extension replaced by `ext`
// (appended when there is none); the folder never changes.
std::string sibling_path(std::string_view song, std::string_view ext);

// What is stored for the song; the empty record when nothing is.
LyricsResult read_lyrics(const std::string& song);

// Writes "<song>.lrc" with every line ending CR LF; answers its path, or
// "Couldn't save next to the song ({})".
Result<std::string> save_lyrics(const std::string& song, std::string_view text);

}  // namespace velmo::lyrics
