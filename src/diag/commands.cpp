/*
 * Answers the page's commands that write to the log, open its folder and read its tail. Without a
 * log folder, opening fails but reading answers an empty string.
 */
#include "diag/commands.hpp"

#include "diag/diag_log.hpp"
#include "diag/log_folder.hpp"
#include "util/file_uri.hpp"
#include "util/utf8.hpp"

namespace velmo::diag {

using command::answer;
using command::answer_null;
using command::CommandContext;
using command::CommandResult;

Result<std::string> diag_open(desktop::Opener* opener) {
  const auto dir = log_dir();
  if (!dir) return fail("no log folder");
  // The result is discarded, so the path is still answered when the opener fails or is null.
  if (opener) (void)opener->open_uri(file_uri(*dir));
  // A Linux path may hold bytes that are not UTF-8, which JSON text cannot carry.
  return to_valid_utf8(dir->native());
}

std::string diag_read() {
  const auto dir = log_dir();
  return dir ? read_log_tail(*dir) : std::string();
}

CommandResult cmd_diag_log(CommandContext& c) {
  log_line_async(c.args.text("text"));
  return answer_null();
}

CommandResult cmd_diag_open(CommandContext& c) {
  auto dir = diag_open(c.app.opener);
  if (!dir) return fail(dir.error());
  return answer(*dir);
}

CommandResult cmd_diag_read(CommandContext&) { return answer(diag_read()); }

}  // namespace velmo::diag
