#pragma once
// The own-library commands: list, add and remove the music folders, start a
// scan and report its progress, and the library watcher's change text.
#include <string>
#include <string_view>
#include <vector>

#include "command/command.hpp"
#include "ownlib/own_lib.hpp"
#include "util/json.hpp"
#include "util/result.hpp"

namespace velmo::desktop {
class Dialogs;
}

namespace velmo::ownlib {

// The roots in their listed order; problems give a shorter or empty list.
std::vector<std::string> own_roots(const OwnLib& own);

// Asks for a folder, stores it as a root (once) and starts a scan. Answers
// the folder's path, "" when the dialog was cancelled, or the database error;
// a folder whose path is not valid UTF-8 is refused, named as far as it can
// be shown.
Result<std::string> own_add_root(OwnLib& own, desktop::Dialogs& dialogs);

// Removes the root stored with exactly this text and the songs whose paths
// lie below it. Answers the database error, if any.
Status own_remove_root(const OwnLib& own, std::string_view path);

// {"running", "done", "total", "last"}, each read on its own.
Json own_state(const OwnLib& own);

command::CommandResult cmd_own_roots(command::CommandContext& c);
command::CommandResult cmd_own_add_root(command::CommandContext& c);
command::CommandResult cmd_own_remove_root(command::CommandContext& c);
command::CommandResult cmd_own_scan(command::CommandContext& c);
command::CommandResult cmd_own_state(command::CommandContext& c);
command::CommandResult cmd_lib_watch(command::CommandContext& c);

}  // namespace velmo::ownlib
