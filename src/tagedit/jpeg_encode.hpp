#pragma once
// 8-bit RGB pixels as a baseline JPEG: the standard's example tables scaled
// to the quality, the standard Huffman tables, Y, Cb and Cr each sampled
// 1x1, a JFIF header with square pixels, and no Exif or colour profile.
#include <cstdint>
#include <string>
#include <vector>

#include "util/result.hpp"

namespace velmo::tagedit {

// `rgb` holds width * height * 3 bytes. Fails with libjpeg's text.
Result<std::string> encode_jpeg(const std::vector<uint8_t>& rgb, int width, int height, int quality);

}  // namespace velmo::tagedit
