#pragma once
// A listing in the form the listing writer gives it, read straight into its
// records: large listings are read at every start and every change of the
// server, and the general readers pay a call and a frame for each value.
#include <string_view>

#include "netlib/listing_reader.hpp"

namespace velmo::netlib {

// Reads `text` into `out` when it is one listing object whose songs are
// objects, every key one of the records' own and given once, every value of
// its field's type; only the songs whose path `keep` keeps stay (all
// without one).
// False for anything else, leaving `out` partly filled: the general readers
// then read the text and give their verdict.
bool read_listing_quickly(std::string_view text, records::Dump& out, const PathKeepTest& keep);

}  // namespace velmo::netlib
