#include "tagedit/tag_file.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <taglib/aifffile.h>
#include <taglib/asffile.h>
#include <taglib/flacfile.h>
#include <taglib/id3v2framefactory.h>
#include <taglib/mp4file.h>
#include <taglib/mpegfile.h>
#include <taglib/opusfile.h>
#include <taglib/tfilestream.h>
#include <taglib/vorbisfile.h>
#include <taglib/wavfile.h>

#include <array>
#include <cerrno>

#include "tagedit/asf_header.hpp"
#include "util/file_name.hpp"
#include "util/os_error.hpp"
#include "util/text.hpp"
#include "util/unique_fd.hpp"

namespace velmo::tagedit {

namespace {

using Opener = std::unique_ptr<TagLib::File> (*)(TagLib::IOStream*);

struct TypeRow {
  FileType type;
  std::string_view name;  // in the refusal of a file its class cannot read
  std::optional<TagKind> primary;
  Opener open;
};

template <class F>
std::unique_ptr<TagLib::File> open_as(TagLib::IOStream* stream) {
  return std::make_unique<F>(stream);
}

// MPEG and FLAC files may carry ID3v2 tags, read with the library's frames.
template <class F, bool kReadProperties = true>
std::unique_ptr<TagLib::File> open_with_frames(TagLib::IOStream* stream) {
  return std::make_unique<F>(stream, TagLib::ID3v2::FrameFactory::instance(), kReadProperties);
}

const std::array<TypeRow, 9> kTypes = {{
    {FileType::Mpeg, "MP3", TagKind::Id3v2, open_with_frames<TagLib::MPEG::File>},
    // Raw AAC has no MPEG audio frames: the class reads only its tags, and
    // the length comes from a walk over the ADTS frames (ownlib/adts).
    {FileType::Aac, "AAC", TagKind::Id3v2, open_with_frames<TagLib::MPEG::File, false>},
    {FileType::Wav, "WAV", TagKind::Id3v2, open_as<TagLib::RIFF::WAV::File>},
    {FileType::Flac, "FLAC", TagKind::VorbisComment, open_with_frames<TagLib::FLAC::File>},
    {FileType::OggVorbis, "Ogg Vorbis", TagKind::VorbisComment, open_as<TagLib::Ogg::Vorbis::File>},
    {FileType::Opus, "Opus", TagKind::VorbisComment, open_as<TagLib::Ogg::Opus::File>},
    {FileType::Mp4, "MP4", TagKind::Mp4, open_as<TagLib::MP4::File>},
    {FileType::Aiff, "AIFF", TagKind::Id3v2, open_as<TagLib::RIFF::AIFF::File>},
    {FileType::Asf, "WMA", std::nullopt, open_as<TagLib::ASF::File>},
}};

struct ExtensionRow {
  std::string_view extension;  // lower case
  FileType type;
};

const std::array<ExtensionRow, 13> kExtensions = {{
    {"mp3", FileType::Mpeg},
    {"aac", FileType::Aac},
    {"wav", FileType::Wav},
    {"flac", FileType::Flac},
    {"ogg", FileType::OggVorbis},
    {"oga", FileType::OggVorbis},
    {"opus", FileType::Opus},
    {"m4a", FileType::Mp4},
    {"mp4", FileType::Mp4},
    {"alac", FileType::Mp4},
    {"aif", FileType::Aiff},
    {"aiff", FileType::Aiff},
    {"wma", FileType::Asf},
}};

const TypeRow& row_of(FileType type) {
  for (const TypeRow& row : kTypes)
    if (row.type == type) return row;
  return kTypes.front();  // every type has a row
}

}  // namespace

bool is_regular_file(const std::string& path) {
  // A text with a NUL byte names no file: the system would read only its start.
  struct stat st {};
  return path.find('\0') == std::string::npos && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::optional<FileType> file_type_for(std::string_view path) {
  const std::string extension = ascii_lower(extension_of(path));
  for (const ExtensionRow& row : kExtensions)
    if (row.extension == extension) return row.type;
  return std::nullopt;
}

std::optional<TagKind> primary_tag_kind(FileType type) { return row_of(type).primary; }

TagFile::TagFile(FileType type, std::unique_ptr<TagLib::IOStream> stream, std::unique_ptr<TagLib::File> file)
    : type_(type), stream_(std::move(stream)), file_(std::move(file)) {}
TagFile::TagFile(TagFile&&) noexcept = default;
TagFile& TagFile::operator=(TagFile&&) noexcept = default;
TagFile::~TagFile() = default;

Result<TagFile> open_tag_file(const std::string& path) {
  // Checked before opening: opening a device may act on it. Opening without
  // blocking, then checking the opened file again, keeps a named pipe put in
  // its place meanwhile from waiting for a writer for ever.
  if (!is_regular_file(path)) return fail("file not found");
  const auto type = file_type_for(path);
  if (!type) return fail(std::string(kNoFormat));
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (!fd) return fail(os_error_text(errno));
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return fail("file not found");

  auto stream = std::make_unique<TagLib::FileStream>(fd.get(), true);
  if (!stream->isOpen()) return fail(os_error_text(errno));
  fd.release();  // the stream closes it
  return open_tag_stream(std::move(stream), *type);
}

Result<TagFile> open_tag_stream(std::unique_ptr<TagLib::IOStream> stream, FileType type) {
  const TypeRow& row = row_of(type);
  const auto unreadable = [&] { return fail(fmt::format("This is not a readable {} file", row.name)); };
  // The ASF reader trusts the header's counts: a hostile file could hold the
  // reading thread for minutes, so it reads only headers that bound its work.
  if (type == FileType::Asf && !asf_header_is_sound(*stream)) return unreadable();
  auto file = row.open(stream.get());
  if (!file->isValid()) return unreadable();
  return TagFile(type, std::move(stream), std::move(file));
}

}  // namespace velmo::tagedit
