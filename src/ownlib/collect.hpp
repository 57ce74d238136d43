#pragma once
// The one folder walk shared by the library scan, the command-line files and
// the folder picker: a folder becomes the ordered list of audio files beneath
// it. It reads the file system only, keeps no state and reports no errors.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace velmo::ownlib {

// Folders deeper than this below the caller's folder are not read; a link
// that leads back up therefore ends here.
inline constexpr unsigned kCollectDepthLimit = 12;
// The most paths a list holds: once it holds this many, counting what the
// caller put there, the walk appends no file and enters no folder.
inline constexpr std::size_t kCollectLimit = 50000;

// Whether the last component of `path`, trailing "/" and "." components
// aside, has one of the audio extensions (kAudioExtensions, ASCII letters in
// any case). Looks at the name only, never at the disk.
bool is_audio_file(std::string_view path);

// Appends the audio files below `folder`, depth first, each folder's entries
// sorted by name without regard to case, files and folders together. Names
// beginning with "." and the folders "_duplicates" and "__macosx" (any case)
// are skipped below the caller's folder. Paths are the caller's text joined
// with "/"; names that are not valid UTF-8 carry U+FFFD. The walk never
// enters a folder that is already on its own path (a link to itself or to a
// folder above), nor /proc, /sys or /dev. `limit` is the collection limit;
// answers whether it left files or folders out.
bool collect_audio_files(const std::string& folder, std::vector<std::string>& list,
                         std::size_t limit = kCollectLimit);

// As collect_audio_files, but each path is the caller's bytes joined with the
// names as the system gives them, the bytes that open the file: a name that
// is not valid UTF-8 stays as it is, for a caller that tells the user so
// rather than hand on a path that names no file. Order and skips are the
// same; `limit` is the collection limit. Answers whether the limit left
// files or folders out.
bool collect_audio_paths(const std::string& folder, std::vector<std::string>& list,
                         std::size_t limit = kCollectLimit);

// As above with the collection limit given: every folder that is not entered,
// or whose files are not all appended, because the list holds `limit` paths
// is appended to `left_out` as its path text (valid UTF-8; the caller's own
// text for `folder`). The songs under those folders were not all looked at.
void collect_audio_paths(const std::string& folder, std::vector<std::string>& list, std::size_t limit,
                         std::vector<std::string>& left_out);

}  // namespace velmo::ownlib
