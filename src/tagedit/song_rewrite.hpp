#pragma once
// Private to tagedit: changing a song's tags without ever risking the song.
// The tag library saves in place, where a full disk or a crash in the middle
// leaves a cut file; here it saves into a full copy beside the song, which
// replaces the song by a rename only once it is whole and on disk.
#include <functional>
#include <string>

#include "tagedit/tag_file.hpp"
#include "util/result.hpp"

namespace velmo::tagedit {

// The copy's name beside the song: fixed, so that one a crash left behind is
// removed by the next save in that folder or by the sweep at start.
inline constexpr std::string_view kSongCopyName = ".velmo-tag-save.tmp";

// Opens a copy of the song at `path` (links followed) as `type` and hands it
// to `edit`, which changes and saves its tags; the saved copy is then opened
// afresh and handed to `check`, and only when it passes does the copy, with
// the song's mode and owner, take the song's place. One rewrite runs at a
// time, as the folder's songs share the copy's name. Fails with the system's
// text when the song cannot be written or no copy can be made beside it,
// with "the saved file could not be read back ({why})", or with `edit`'s or
// `check`'s failure; the song is then left as it was.
Status rewrite_song(const std::string& path, FileType type, const std::function<Status(const TagFile&)>& edit,
                    const std::function<Status(const TagFile&)>& check);

}  // namespace velmo::tagedit
