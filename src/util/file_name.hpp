#pragma once
// The parts of a file name, read from the last component of a path (the text
// after its last "/"). A name's extension is the text after its last "."; a
// name whose only "." is its first character (".json") has none.
#include <string_view>

namespace velmo {

// The extension without its dot, as written; empty when there is none (also
// for a path ending in "/", and for "song." whose extension is empty).
std::string_view extension_of(std::string_view path);

// The last component without its last "." and what follows; the whole
// component when it has no "." or only a leading one.
std::string_view stem_of(std::string_view path);

}  // namespace velmo
