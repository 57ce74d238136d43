#pragma once
// Where a new cover's bytes come from: a picture file the user chose, or a
// picture pasted into the editor as base64.
#include <cstdint>
#include <string>
#include <string_view>

#include "util/result.hpp"

namespace velmo::tagedit {

// The bytes of a regular file of at most `max_bytes`. It is opened without
// blocking and checked again once open, so a named pipe or a device never
// holds the call: a folder fails with EISDIR's text, any other file that is
// not regular with EINVAL's, a larger file with EFBIG's.
Result<std::string> read_picture_file(const std::string& path, uint64_t max_bytes);

// Lenient base64: the standard and the URL-safe alphabets alike, line feeds,
// carriage returns, blanks and "=" skipped wherever they stand, leftover bits
// at the end dropped. Any other byte fails with "picture data is damaged".
Result<std::string> decode_base64_lenient(std::string_view text);

}  // namespace velmo::tagedit
