/*
 * Keeps a listing small enough to answer in one piece, by cutting the rows' texts and then
 * dropping rows from the end.
 */
#include "records/list_bounds.hpp"

#include <fmt/format.h>

#include "util/utf8.hpp"

namespace velmo::records {

namespace {

// A row's keys, numbers and quotes in the listing's JSON, about.
constexpr size_t kRowFrame = 96;

void cut(Text& text) {
  if (text.size() > kListTextBytes) text = first_bytes(text.view(), kListTextBytes);
}

size_t row_bytes(const Row& row) {
  return kRowFrame + row.path.size() + row.title.size() + row.artist.size() + row.album.size() + row.genre.size() +
         row.key.size() + row.folder.size();
}

}  // namespace

void cut_row_texts(Row& row) {
  for (Text* text : {&row.title, &row.artist, &row.album, &row.genre, &row.key, &row.folder}) cut(*text);
}

void bound_listing(Dump& dump, size_t max_bytes) {
  size_t bytes = 0;
  for (size_t i = 0; i < dump.tracks.size(); ++i) {
    // Cut before counting, so a row is charged only for what it will hold.
    cut_row_texts(dump.tracks[i]);
    bytes += row_bytes(dump.tracks[i]);
    if (bytes <= max_bytes) continue;
    // With `max_bytes` 250 and three rows of 100 each, the sum passes at i = 2: two rows stay and
    // 3 - 2 = 1 is left out.
    const size_t left_out = dump.tracks.size() - i;
    dump.tracks.resize(i);
    // An error already noted is kept in front.
    if (!dump.error.empty()) dump.error += "; ";
    dump.error += fmt::format("the library is too large to list whole: {} song{} left out", left_out,
                              left_out == 1 ? "" : "s");
    return;
  }
}

}  // namespace velmo::records
