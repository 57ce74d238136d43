#pragma once
// Writing one TagChange into a list of songs: the new cover is prepared once,
// then each song's primary tag is changed and saved on its own, a failure
// ending the work on that song only.
#include <string>
#include <vector>

#include "tagedit/tag_change.hpp"

namespace velmo::tagedit {

struct WriteOutcome {
  std::vector<std::string> written;  // the paths saved, as given, in order
  std::vector<std::string> errors;   // "{file name}: {error}" per failed song
};

// A cover that cannot be prepared stops everything before any song is
// opened: `errors` then holds that one message, without a file name.
WriteOutcome write_tags(const std::vector<std::string>& paths, const TagChange& change);

}  // namespace velmo::tagedit
