#pragma once
// Which framework commands ("plugin:<group>|<command>") a window's page may
// call. The program's own commands are not checked here: every page of ours
// may call every one of them.
#include <string_view>

namespace velmo::main {

// True when `name` begins with "plugin:".
bool is_framework_command(std::string_view name);

// The access check: a page served from our own asset table (`local_origin`)
// in a window whose label matches a grant may call a granted command.
bool framework_command_allowed(std::string_view name, std::string_view window_label, bool local_origin);

// Whole-label glob matching with "*" and "?".
bool glob_match(std::string_view pattern, std::string_view text);

}  // namespace velmo::main
