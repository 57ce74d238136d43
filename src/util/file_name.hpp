#pragma once
// The parts of a file name, read from the last component of a path (the text
// after its last separator). A name's extension is the text after its last
// "."; a name whose only "." is its first character (".json") has none, and
// neither has "..", the parent folder.
#include <string_view>

namespace velmo {

// What ends a folder's name in a path: "/" on this computer; a music
// server's paths may be Windows paths, split at both.
enum class Separators { Slash, SlashOrBackslash };

// The extension without its dot, as written: callers choose their case
// rule. Empty when there is none (also for a path ending in a separator),
// and for "song." whose extension is empty.
std::string_view extension_of(std::string_view path, Separators separators = Separators::Slash);

// Whether the name has an extension, an empty one ("song.") included.
bool has_extension(std::string_view path, Separators separators = Separators::Slash);

// The last component without its last "." and what follows; the whole
// component when it has no extension.
std::string_view stem_of(std::string_view path, Separators separators = Separators::Slash);

// The whole path without its name's extension and that dot: where a file
// beside it with another extension goes.
std::string_view without_extension(std::string_view path);

}  // namespace velmo
