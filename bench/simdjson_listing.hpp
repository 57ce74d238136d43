#pragma once
// The same listing read by Debian's SIMD JSON reader, for comparison only:
// it keeps none of the strict reader's rules (a key given twice, integer
// ranges, the fault texts), so its figures are what those rules cost.
#include <string_view>

#include "records/dump.hpp"

namespace velmo::bench {

// The listing's object form into a Dump; false when the reader refuses it.
bool simdjson_read_listing(std::string_view text, records::Dump& out);
// Its UTF-8 validation pass alone.
bool simdjson_valid_utf8(std::string_view text);

}  // namespace velmo::bench
