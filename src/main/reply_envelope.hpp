#pragma once
// The text a page's call is answered with: {"ok":value} or {"err":"why"}.
// Answers run to tens of megabytes (a whole library), so the value's own
// text becomes the envelope where it lies instead of being copied into one.
#include <string>

#include "command/command.hpp"

namespace velmo::main {

std::string reply_envelope(command::CommandResult result);

}  // namespace velmo::main
