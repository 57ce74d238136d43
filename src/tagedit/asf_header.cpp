#include "tagedit/asf_header.hpp"

#include <taglib/tiostream.h>

#include <array>
#include <cstring>
#include <limits>
#include <optional>

namespace velmo::tagedit {

namespace {

using Guid = std::array<uint8_t, 16>;

// As they are stored: the first three fields little-endian.
constexpr Guid kHeader = {0x30, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11,
                          0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C};
constexpr Guid kContentDescription = {0x33, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11,
                                      0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C};
constexpr Guid kExtendedContentDescription = {0x40, 0xA4, 0xD0, 0xD2, 0x07, 0xE3, 0xD2, 0x11,
                                              0x97, 0xF0, 0x00, 0xA0, 0xC9, 0x5E, 0xA8, 0x50};
constexpr Guid kHeaderExtension = {0xB5, 0x03, 0xBF, 0x5F, 0x2E, 0xA9, 0xCF, 0x11,
                                   0x8E, 0xE3, 0x00, 0xC0, 0x0C, 0x20, 0x53, 0x65};
constexpr Guid kMetadata = {0xEA, 0xCB, 0xF8, 0xC5, 0xAF, 0x5B, 0x77, 0x48,
                            0x84, 0x67, 0xAA, 0x8C, 0x44, 0xFA, 0x4C, 0xCA};
constexpr Guid kMetadataLibrary = {0x94, 0x1C, 0x23, 0x44, 0x98, 0x94, 0xD1, 0x49,
                                   0xA1, 0x41, 0x1D, 0x13, 0x4E, 0x45, 0x70, 0x54};

constexpr uint64_t kHeaderFixed = 30;   // GUID, size, object count, two reserved bytes
constexpr uint64_t kObjectFixed = 24;   // GUID and size
constexpr uint64_t kExtensionFixed = 22;  // a GUID, a reserved word, the data size

enum class DescriptorForm { Extended, Metadata };

// The bytes the library reads for a value of each attribute type (Unicode,
// bytes, bool, dword, qword, word, GUID); none for the types that take the
// declared length. A type past these has its value skipped by the library,
// which only a length of 0 keeps in step.
std::optional<uint64_t> read_length(uint16_t type, DescriptorForm form) {
  switch (type) {
    case 2: return form == DescriptorForm::Extended ? 4 : 2;
    case 3: return 4;
    case 4: return 8;
    case 5: return 2;
    case 0: case 1: case 6: return std::nullopt;
    default: return 0;
  }
}

class HeaderWalk {
 public:
  HeaderWalk(TagLib::IOStream& stream, uint64_t end) : stream_(stream), end_(end) {}

  bool walk(uint64_t pos, uint64_t objects) {
    for (uint64_t i = 0; i < objects; ++i) {
      const auto next = object(pos, end_, /*inside_extension=*/false);
      if (!next) return false;
      pos = *next;
    }
    return true;
  }

 private:
  // A little-endian number of `n` bytes at `pos`, ending before `end`.
  std::optional<uint64_t> number(uint64_t pos, unsigned n, uint64_t end) {
    const auto bytes = read(pos, n, end);
    if (!bytes) return std::nullopt;
    uint64_t value = 0;
    for (unsigned i = n; i-- > 0;) value = (value << 8) | static_cast<uint8_t>((*bytes)[i]);
    return value;
  }

  std::optional<TagLib::ByteVector> read(uint64_t pos, unsigned n, uint64_t end) {
    if (pos > end || n > end - pos) return std::nullopt;
    stream_.seek(static_cast<long>(pos));
    auto bytes = stream_.readBlock(n);
    if (bytes.size() != n) return std::nullopt;
    return bytes;
  }

  // One object at `pos` within `end`; the offset after it.
  std::optional<uint64_t> object(uint64_t pos, uint64_t end, bool inside_extension) {
    if (++objects_ > kAsfMaxObjects) return std::nullopt;
    const auto guid = read(pos, 16, end);
    const auto size = number(pos + 16, 8, end);
    // The library takes the size as a 32-bit number.
    if (!guid || !size || *size < kObjectFixed || *size > end - pos ||
        *size > std::numeric_limits<uint32_t>::max())
      return std::nullopt;
    const auto is = [&](const Guid& g) { return std::memcmp(guid->data(), g.data(), g.size()) == 0; };
    const uint64_t body = pos + kObjectFixed, after = pos + *size;
    bool fits = true;
    if (!inside_extension && is(kContentDescription)) {
      fits = content_description(body, after) == after;
    } else if (!inside_extension && is(kExtendedContentDescription)) {
      fits = descriptors(body, after, DescriptorForm::Extended) == after;
    } else if (!inside_extension && is(kHeaderExtension)) {
      fits = extension(body, after) == after;
    } else if (inside_extension && (is(kMetadata) || is(kMetadataLibrary))) {
      fits = descriptors(body, after, DescriptorForm::Metadata) == after;
    }
    if (!fits) return std::nullopt;
    return after;
  }

  // Five string lengths, then the strings.
  std::optional<uint64_t> content_description(uint64_t pos, uint64_t end) {
    uint64_t strings = 0;
    for (unsigned i = 0; i < 5; ++i) {
      const auto length = number(pos + 2 * i, 2, end);
      if (!length) return std::nullopt;
      strings += *length;
    }
    return pos + 10 + strings;
  }

  // A count, then that many descriptors, each read as the library reads it.
  std::optional<uint64_t> descriptors(uint64_t pos, uint64_t end, DescriptorForm form) {
    const auto count = number(pos, 2, end);
    if (!count) return std::nullopt;
    pos += 2;
    attributes_ += *count;
    if (attributes_ > kAsfMaxAttributes) return std::nullopt;
    for (uint64_t i = 0; i < *count; ++i) {
      std::optional<uint64_t> name, type, value;
      uint64_t fixed = 0;
      if (form == DescriptorForm::Extended) {
        name = number(pos, 2, end);
        type = name ? number(pos + 2 + *name, 2, end) : std::nullopt;
        value = name ? number(pos + 4 + *name, 2, end) : std::nullopt;
        fixed = 6;
      } else {
        // Language or reserved, stream, name length, type, value length.
        name = number(pos + 4, 2, end);
        type = number(pos + 6, 2, end);
        value = number(pos + 8, 4, end);
        fixed = 12;
      }
      if (!name || !type || !value) return std::nullopt;
      const auto expected = read_length(static_cast<uint16_t>(*type), form);
      if (expected && *expected != *value) return std::nullopt;
      pos += fixed + *name + *value;
      if (pos > end) return std::nullopt;
    }
    return pos;
  }

  // The reserved GUID and word, the size of the objects inside, then them.
  std::optional<uint64_t> extension(uint64_t pos, uint64_t end) {
    const auto data = number(pos + 18, 4, end);
    if (!data || *data > end - pos - kExtensionFixed) return std::nullopt;
    uint64_t at = pos + kExtensionFixed;
    const uint64_t data_end = at + *data;
    while (at < data_end) {
      const auto next = object(at, data_end, /*inside_extension=*/true);
      if (!next) return std::nullopt;
      at = *next;
    }
    return at;
  }

  TagLib::IOStream& stream_;
  uint64_t end_;
  uint32_t objects_ = 0;
  uint64_t attributes_ = 0;
};

}  // namespace

bool asf_header_is_sound(TagLib::IOStream& stream) {
  const long length = stream.length();
  stream.seek(0);
  const auto start = stream.readBlock(kHeaderFixed);
  bool sound = false;
  if (length >= 0 && start.size() == kHeaderFixed &&
      std::memcmp(start.data(), kHeader.data(), kHeader.size()) == 0) {
    const uint64_t size = start.toLongLong(16, false);
    const uint32_t objects = start.toUInt(24, false);
    sound = size >= kHeaderFixed && size <= static_cast<uint64_t>(length) && objects <= kAsfMaxObjects &&
            HeaderWalk(stream, size).walk(kHeaderFixed, objects);
  }
  stream.seek(0);
  return sound;
}

}  // namespace velmo::tagedit
