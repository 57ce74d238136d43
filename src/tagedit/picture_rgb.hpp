#pragma once
// A picture decoded to 8-bit RGB rows, top to bottom, handed on one at a
// time so that a large picture is never held whole as RGB. An alpha channel
// is dropped (never blended with a background: transparent pixels keep their
// stored colour), grey fills the three channels, 16-bit samples are scaled
// to 8 bits and CMYK is converted.
#include <cstdint>
#include <string_view>

#include "tagedit/picture_size.hpp"
#include "util/result.hpp"

namespace velmo::tagedit {

class RgbRows {
 public:
  virtual ~RgbRows() = default;
  virtual void begin(int width, int height) = 0;
  // `rgb` holds width * 3 bytes.
  virtual void row(const uint8_t* rgb) = 0;
};

// Fails with the decoder's text when the bytes are no JPEG, PNG, GIF, WebP
// or BMP picture, are damaged, or would take more than `max_bytes` decoded.
Status decode_rgb(std::string_view bytes, RgbRows& out, uint64_t max_bytes = kMaxDecodedBytes);

}  // namespace velmo::tagedit
