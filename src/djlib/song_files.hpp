#pragma once
// Which songs of a DJ listing still have their file: each folder is opened
// once, so that a folder that is gone settles all its songs at once and the
// files of the folders that are there are looked up by name inside them, the
// folders shared out among several threads.
#include <vector>

#include "records/row.hpp"

namespace velmo::djlib {

// For each row, whether its path names a regular file (links followed).
std::vector<unsigned char> song_files_exist(const std::vector<records::Row>& rows);

}  // namespace velmo::djlib
