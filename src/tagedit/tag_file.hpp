#pragma once
// Opening an audio file through the tag library: the extension alone picks
// the format's own class (no content sniffing, so an .ogg holding Opus is
// read as Ogg Vorbis and refused). Every reader of tags opens files here: the
// scan, the DJ library's unlisted songs, tag reading and writing, lyrics.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "util/result.hpp"

namespace TagLib {
class File;
class IOStream;
}  // namespace TagLib

namespace velmo::tagedit {

enum class FileType { Mpeg, Aac, Wav, Flac, OggVorbis, Opus, Mp4, Aiff, Asf };

// The kinds of tag a file can carry.
enum class TagKind { Id3v2, Ape, Id3v1, VorbisComment, RiffInfo, Mp4, Asf };

// The refusal of an extension without a reader (WebM among them).
inline constexpr std::string_view kNoFormat = "No format could be determined from the provided file";

// Whether `path` names an existing regular file, links followed.
bool is_regular_file(const std::string& path);

// The reader for a path's extension (any ASCII case); none when there is none.
std::optional<FileType> file_type_for(std::string_view path);

// The kind of tag a type's files are read and written through; none for ASF,
// whose one tag is its first.
std::optional<TagKind> primary_tag_kind(FileType type);

// One audio file, opened read-only, with its type's class over it.
class TagFile {
 public:
  TagFile(TagFile&&) noexcept;
  TagFile& operator=(TagFile&&) noexcept;
  ~TagFile();

  FileType type() const { return type_; }
  // The format's own class; `dynamic_cast` reaches its tags.
  TagLib::File& file() const { return *file_; }

 private:
  friend Result<TagFile> open_tag_stream(std::unique_ptr<TagLib::IOStream> stream, FileType type);
  TagFile(FileType type, std::unique_ptr<TagLib::IOStream> stream, std::unique_ptr<TagLib::File> file);

  FileType type_;
  std::unique_ptr<TagLib::IOStream> stream_;  // outlives file_, which reads through it
  std::unique_ptr<TagLib::File> file_;
};

// Opens a regular file (links followed) read-only, so reading a song never
// looks like a write to a folder watcher. Fails with "file not found" for
// anything but a regular file, then kNoFormat for an extension without a
// reader, the system's text when it cannot be opened, and "This is not a
// readable {type} file" when its class cannot parse it.
Result<TagFile> open_tag_file(const std::string& path);

// The type's class over a stream the caller opened (for writing, say);
// "This is not a readable {type} file" when the class cannot parse it.
Result<TagFile> open_tag_stream(std::unique_ptr<TagLib::IOStream> stream, FileType type);

}  // namespace velmo::tagedit
