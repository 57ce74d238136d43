#pragma once
// A song of a library database, read from a statement whose first columns
// are, in this order: path, title, artist, album, genre, bpm, key, duration,
// added, hidden, folder; the year may come later (the DJ program's query
// keeps the order its error texts show). The DJ program's library and the
// own library select these columns alike.
#include <optional>

#include "records/row.hpp"
#include "util/sqlite.hpp"

namespace velmo::records {

// The column after the shared ones, where a query selects more.
inline constexpr int kLibraryRowColumns = 11;

// The row as stored; nothing when any column has a type it may not have (a
// NULL text, a real `added`, text that is not UTF-8). A NULL year is a year
// not known, 0.
std::optional<Row> read_library_row(const sqlite::Statement& st, int year_column);

}  // namespace velmo::records
