#pragma once
// The log's commands: a page's line into the log, the log folder opened in
// the file manager, and the newest log text.
#include <string>

#include "desktop/opener.hpp"
#include "command/command.hpp"
#include "util/result.hpp"

namespace velmo::diag {

// Opens the log folder in the file manager through `opener` when there is
// one (whether that worked does not matter) and answers the folder's path;
// "no log folder" when the run has no log.
Result<std::string> diag_open(desktop::Opener* opener);

// The newest log text, at most 60,000 bytes; "" when the run has no log.
std::string diag_read();

command::CommandResult cmd_diag_log(command::CommandContext& c);
command::CommandResult cmd_diag_open(command::CommandContext& c);
command::CommandResult cmd_diag_read(command::CommandContext& c);

}  // namespace velmo::diag
