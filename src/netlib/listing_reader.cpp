/*
 * Turns a server's text into records through tables that tie each JSON key to a struct member.
 * Both listing parsers try the quick reader first and go to the table reader only when it
 * declines, so a failure the caller sees comes from the table reader. Song lists and play counts
 * go through their tables at once.
 */
#include "netlib/listing_reader.hpp"

#include "netlib/json_reader.hpp"
#include "netlib/listing_quick_reader.hpp"
#include "netlib/song_cache.hpp"

namespace velmo::netlib {

namespace {

using records::Dump;
using records::PlayStat;
using records::Row;

// Built at the first call and shared afterwards. "y" is the one field marked as not required, and
// it stands last, so an array of 11 values lacks just the year.
const JsonRecord<Row>& row_record() {
  static const JsonRecord<Row> record{
      "struct Row",
      {text_field("p", &Row::path), text_field("t", &Row::title), text_field("a", &Row::artist),
       text_field("al", &Row::album), text_field("g", &Row::genre), float_field("b", &Row::bpm),
       text_field("k", &Row::key), float_field("d", &Row::duration), integer_field("ad", &Row::added),
       bool_field("h", &Row::hidden), text_field("f", &Row::folder), integer_field("y", &Row::year, false)}};
  return record;
}

// Returned by value because each call may bring its own `keep`, which becomes part of the "tracks"
// field.
JsonRecord<Dump> dump_record(json_detail::KeepTest<Row> keep = {}) {
  return {"struct Dump",
          {bool_field("found", &Dump::found), text_field("db", &Dump::db), text_field("root", &Dump::root),
           text_field("otf", &Dump::otf), text_field("error", &Dump::error),
           list_field("tracks", &Dump::tracks, row_record(), std::move(keep)),
           text_field("server", &Dump::server, false), text_field("offline", &Dump::offline, false),
           integer_field("schema", &Dump::schema, false), integer_field("dead", &Dump::dead, false)}};
}

const JsonRecord<PlayStat>& play_stat_record() {
  static const JsonRecord<PlayStat> record{
      .name = "struct PlayStat",
      .fields = {text_field("path", &PlayStat::path), integer_field("count", &PlayStat::count),
                 integer_field("last", &PlayStat::last)},
      .object_form = false};
  return record;
}

}  // namespace

Result<Dump> parse_dump(std::string_view text) {
  // `quick` lives only within this statement, so what a declined read left in it never reaches the
  // slower path.
  if (Dump quick; read_listing_quickly(text, quick, {})) return quick;
  static const auto record = dump_record();
  return read_json_record(text, record);
}

Result<Dump> parse_dump_keeping(std::string_view text, const PathKeepTest& keep) {
  if (Dump quick; read_listing_quickly(text, quick, keep)) return quick;
  // The lambda holds `keep` by reference; that is enough because the record is a temporary that
  // ends with this statement.
  return read_json_record(text, dump_record([&keep](const Row& row) { return keep(row.path); }));
}

Result<std::vector<Row>> parse_rows(std::string_view text) { return read_json_list(text, row_record()); }

Result<std::vector<PlayStat>> parse_play_stats(std::string_view text) {
  return read_json_list(text, play_stat_record());
}

bool row_is_cached(const std::map<std::string, std::filesystem::path>& index, std::string_view path) {
  // An empty index answers at once, without working out the key.
  return !index.empty() && index.contains(cache_key(path));
}

}  // namespace velmo::netlib
