/*
 * Walks the listing's JSON once with simdjson's on-demand parser, filling the caller's Dump as
 * keys turn up. Each element of "tracks" goes to a row appended to the Dump and filled in place by
 * the row reader. Values convert through simdjson's throwing operators, so a syntax error or a
 * wrong type at any depth ends the walk in one catch and becomes false. The UTF-8 check stands
 * apart and shares no state with the walk.
 */
#include "simdjson_listing.hpp"

#include <simdjson.h>

namespace velmo::bench {

namespace {

// Keys may come in any order. A missing key leaves the field as it was, an unknown one is passed
// over, and a repeated one overwrites the earlier value.
void read_row(simdjson::ondemand::object object, records::Row& row) {
  for (auto field : object) {
    const std::string_view key = field.unescaped_key();
    auto value = field.value();
    if (key == "p") row.path = std::string_view(value.get_string());
    else if (key == "t") row.title = std::string_view(value.get_string());
    else if (key == "a") row.artist = std::string_view(value.get_string());
    else if (key == "al") row.album = std::string_view(value.get_string());
    else if (key == "g") row.genre = std::string_view(value.get_string());
    else if (key == "b") row.bpm = value.get_double();
    else if (key == "k") row.key = std::string_view(value.get_string());
    else if (key == "d") row.duration = value.get_double();
    else if (key == "ad") row.added = value.get_int64();
    else if (key == "h") row.hidden = value.get_bool();
    else if (key == "f") row.folder = std::string_view(value.get_string());
    else if (key == "y") row.year = value.get_int64();
  }
}

}  // namespace

// Rows are appended and nothing is cleared first, so `out` should start empty. After false it may
// hold the fields and rows read before the error. The static parser is shared, so calls must not
// overlap.
bool simdjson_read_listing(std::string_view text, records::Dump& out) {
  try {
    // Kept, as a program would keep it: its buffers are reused.
    static simdjson::ondemand::parser parser;
    const simdjson::padded_string padded(text);  // the reader needs padding after the text: one copy
    // The document reads through both `parser` and `padded`, so both must stay alive and unchanged
    // until the loop ends.
    auto document = parser.iterate(padded);
    for (auto field : document.get_object()) {
      const std::string_view key = field.unescaped_key();
      auto value = field.value();
      if (key == "found") out.found = value.get_bool();
      else if (key == "db") out.db = std::string_view(value.get_string());
      else if (key == "root") out.root = std::string_view(value.get_string());
      else if (key == "otf") out.otf = std::string_view(value.get_string());
      else if (key == "error") out.error = std::string_view(value.get_string());
      else if (key == "server") out.server = std::string_view(value.get_string());
      else if (key == "offline") out.offline = std::string_view(value.get_string());
      else if (key == "schema") out.schema = value.get_int64();
      else if (key == "dead") out.dead = value.get_uint64();
      else if (key == "tracks")
        for (auto row : value.get_array()) read_row(row.get_object(), out.tracks.emplace_back());
    }
    return true;
  } catch (const simdjson::simdjson_error&) {
    return false;
  }
}

bool simdjson_valid_utf8(std::string_view text) { return simdjson::validate_utf8(text.data(), text.size()); }

}  // namespace velmo::bench
