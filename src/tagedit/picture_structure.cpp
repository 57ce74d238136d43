#include "tagedit/picture_structure.hpp"

#include <cstdint>

namespace velmo::tagedit {

namespace {

uint32_t big_endian32(std::string_view b, size_t at) {
  return uint32_t(uint8_t(b[at])) << 24 | uint32_t(uint8_t(b[at + 1])) << 16 | uint32_t(uint8_t(b[at + 2])) << 8 |
         uint32_t(uint8_t(b[at + 3]));
}

uint32_t little_endian32(std::string_view b, size_t at) {
  return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 |
         uint32_t(uint8_t(b[at + 3])) << 24;
}

// Length, type, data and CRC of each chunk, from the signature to IEND.
bool png_is_whole(std::string_view b) {
  size_t at = 8;
  bool first = true;
  while (b.size() - at >= 12) {
    const uint64_t length = big_endian32(b, at);
    const std::string_view type = b.substr(at + 4, 4);
    if (first && type != "IHDR") return false;
    first = false;
    if (length > b.size() - at - 12) return false;
    if (type == "IEND") return true;
    at += 12 + length;
  }
  return false;
}

// The markers before the first scan carry their lengths; entropy-coded data
// never holds 0xFF 0xD9 (a 0xFF there is followed by 0x00 or a restart
// marker), so the end marker after it means the scan was not cut.
bool jpeg_is_whole(std::string_view b) {
  size_t at = 2;
  while (b.size() - at >= 4) {
    if (uint8_t(b[at]) != 0xFF) return false;
    const uint8_t marker = uint8_t(b[at + 1]);
    if (marker == 0xFF) {
      ++at;  // fill byte
      continue;
    }
    const size_t length = size_t(uint8_t(b[at + 2])) << 8 | uint8_t(b[at + 3]);
    if (length < 2 || length > b.size() - at - 2) return false;
    at += 2 + length;
    if (marker == 0xDA) return b.find("\xFF\xD9", at) != std::string_view::npos;
  }
  return false;
}

}  // namespace

bool container_is_whole(std::string_view bytes, PictureFormat format) {
  switch (format) {
    case PictureFormat::Png:
      return png_is_whole(bytes);
    case PictureFormat::Jpeg:
      return jpeg_is_whole(bytes);
    case PictureFormat::Gif:
      return bytes.size() > 13 && bytes.back() == '\x3B';
    case PictureFormat::Webp:
      return bytes.size() >= 12 && uint64_t(little_endian32(bytes, 4)) + 8 <= bytes.size();
    case PictureFormat::Bmp:
      return false;
  }
  return false;
}

}  // namespace velmo::tagedit
