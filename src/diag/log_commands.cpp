/*
 * Answers the log's folder path and its newest text, both based on the folder last given to
 * `set_log_dir`.
 */
#include "diag/log_commands.hpp"

#include "diag/diag_log.hpp"
#include "diag/log_folder.hpp"
#include "util/file_uri.hpp"
#include "util/utf8.hpp"

namespace velmo::diag {

Result<std::string> diag_open(platform::Opener* opener) {
  const auto dir = log_dir();
  if (!dir) return fail("no log folder");
  if (opener) (void)opener->open_uri(file_uri(*dir));
  // The opener gets the path's own bytes; only the answer is made valid UTF-8.
  return to_valid_utf8(dir->native());
}

std::string diag_read() {
  const auto dir = log_dir();
  return dir ? read_log_tail(*dir) : std::string();
}

}  // namespace velmo::diag
