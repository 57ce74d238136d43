#pragma once
// Showing the player where Picard is, when the search does not find it: the
// user picks the program, which is remembered in every remembered-path file
// whose folder exists.
#include <string>

#include "desktop/dialogs.hpp"
#include "tagedit/picard_files.hpp"

namespace velmo::tagedit {

inline constexpr const char* kPicardLocateTitle = "Where is MusicBrainz Picard? Pick picard";

// The program to remember for a picked path: inside a picked folder named
// "*.app", the file of Contents/MacOS whose name occurs in the bundle's
// name (else its first file); otherwise the picked path itself.
std::string picard_program_for_pick(const std::string& picked);

// Asks with the file dialog (no filter: Linux programs carry no extension).
// Answers "" when cancelled, else the picked path; fails with "that file does
// not exist" or "could not save the Picard location".
Result<std::string> picard_locate(desktop::Dialogs& dialogs, const PicardEnv& env);

}  // namespace velmo::tagedit
