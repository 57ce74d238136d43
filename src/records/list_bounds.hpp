#pragma once
// What a listing holds at most, whatever its source holds: a list shows a
// few hundred bytes of a name, and a whole listing is answered in one piece
// to a page that builds its tree from it.
#include <cstddef>

#include "records/dump.hpp"

namespace velmo::records {

// Each text of a row but its path is cut to this many bytes, where a
// character begins. The page cuts the texts it saves alike.
inline constexpr size_t kListTextBytes = 300;

// Rows past this many bytes of their texts (and a little for their numbers
// and keys) are left out of the listing.
inline constexpr size_t kListingBytes = size_t{128} << 20;

void cut_row_texts(Row& row);

// The texts of `dump`'s rows cut, and the rows past `max_bytes` left out,
// its error text saying how many.
void bound_listing(Dump& dump, size_t max_bytes = kListingBytes);

}  // namespace velmo::records
