#pragma once
// The bodies of the log's commands `diag_open` and `diag_read`.
#include <string>

#include "platform/opener.hpp"
#include "util/result.hpp"

namespace velmo::diag {

// Opens the log folder in the file manager through `opener` when there is
// one (whether that worked does not matter) and answers the folder's path;
// "no log folder" when the run has no log.
Result<std::string> diag_open(platform::Opener* opener);

// The newest log text, at most 60,000 bytes; "" when the run has no log.
std::string diag_read();

}  // namespace velmo::diag
