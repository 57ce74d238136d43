// A song's tags through the tag library, one target per family of
// extensions (VELMO_FUZZ_FILE_TYPE names its reader). The song is read from
// memory through the same opening code files go through.
#include <taglib/tbytevectorstream.h>

#include "fuzz_bytes.hpp"
#include "tagedit/tag_file.hpp"
#include "tagedit/tags.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace velmo::tagedit;
  constexpr FileType kTypes[] = {VELMO_FUZZ_FILE_TYPES};
  if (size == 0) return 0;
  const FileType type = kTypes[data[0] % std::size(kTypes)];
  auto stream = std::make_unique<TagLib::ByteVectorStream>(
      TagLib::ByteVector(reinterpret_cast<const char*>(data + 1), static_cast<unsigned>(size - 1)));
  const auto file = open_tag_stream(std::move(stream), type);
  if (!file) return 0;
  const auto tags = read_tag_list(*file, Pictures::Read);
  choose_tag(tags, type);
  return 0;
}
