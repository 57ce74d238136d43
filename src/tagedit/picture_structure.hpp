#pragma once
// Whether a picture's container is whole, read from its structure alone: the
// chunks of a PNG chain from the header to IEND, a JPEG's scan ends in its
// end marker, a GIF ends in its trailer, a WebP holds the size its RIFF
// header states. A picture cut short fails; damage inside compressed data
// is not seen, which is the price of not decoding every pixel.
#include <string_view>

#include "tagedit/picture_decoders.hpp"

namespace velmo::tagedit {

bool container_is_whole(std::string_view bytes, PictureFormat format);

}  // namespace velmo::tagedit
