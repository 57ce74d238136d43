#pragma once
// The strict readers of what a music server sends for its library and its
// play counts ("/child/lib", kept as "server-library.json", and
// "/child/plays"), and the offline keep test of a listed song. Both readers
// go through the text once and fill the records straight from it.
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "records/dump.hpp"
#include "records/play_stat.hpp"
#include "util/result.hpp"

namespace velmo::netlib {

// One listing as an object (keys in any order, unknown keys skipped) or as
// an array of its values: "found", "db", "root", "otf", "error" and "tracks"
// required, "server" and "offline" "" and "schema" and "dead" 0 when absent.
// Failures read "{complaint} at line {n} column {n}".
Result<records::Dump> parse_dump(std::string_view text);

// The same, but only the songs whose path `keep` keeps stay in "tracks":
// each song is checked in full, so the verdict is parse_dump's, while a
// large listing of which few songs stay never takes room for all of them.
using PathKeepTest = std::function<bool(std::string_view path)>;
Result<records::Dump> parse_dump_keeping(std::string_view text, const PathKeepTest& keep);

// One JSON array of songs, each an object or an array of 11 or 12 values
// ("y" 0 when absent); one bad song fails the whole list.
Result<std::vector<records::Row>> parse_rows(std::string_view text);

// One JSON array of [path, count, last] arrays, nothing else.
Result<std::vector<records::PlayStat>> parse_play_stats(std::string_view text);

// True when the song cache holds a copy of the server song `path`.
bool row_is_cached(const std::map<std::string, std::filesystem::path>& index, std::string_view path);

}  // namespace velmo::netlib
