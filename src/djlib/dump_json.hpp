#pragma once
// The library listing as compact JSON text, written straight into one text
// buffer without a JSON tree: listings carry every song of a library.
#include <string>

#include "records/dump.hpp"

namespace velmo::djlib {

// Keys in the record's order; numbers "b" and "d" in the fewest digits that
// read back the same, positional from 1e-5 up to below 1e16 (with ".0" on
// whole values), otherwise d[.ddd]e±x; null when not finite.
std::string dump_to_json(const records::Dump& dump);

// One floating-point value as the listing writes it, appended to `out`.
void append_listing_number(std::string& out, double value);

}  // namespace velmo::djlib
