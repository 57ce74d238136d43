#pragma once
// The tags and the cover of one song as the tag editor and the cover well
// see them (`TagInfo`), read fresh at every call.
#include <string>

#include "util/json.hpp"
#include "util/result.hpp"

namespace velmo::netlib {
class ServerClient;
}

namespace velmo::tagedit {

// Every field is text; one that is not found is empty.
struct TagInfo {
  std::string path;
  std::string title;
  std::string artist;
  std::string album;
  std::string album_artist;
  std::string genre;
  std::string year;      // decimal digits
  std::string track;     // decimal digits, without leading zeros
  std::string art;       // the chosen picture as a data URL
  std::string art_info;  // "{width} x {height}" of that picture, when it decodes
};

// The keys in the record's order.
Json tag_info_json(const TagInfo& info);

// Reads the file at `path` ("file not found" when it is no regular file).
Result<TagInfo> read_tags(const std::string& path);

// `read_tags`, except that while joined to a music server a song that is not
// on this computer is read from its cached copy, whose path the answer then
// carries.
Result<TagInfo> tag_read(const std::string& path, netlib::ServerClient& server);

}  // namespace velmo::tagedit
