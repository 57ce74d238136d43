#pragma once
// The size of a picture taken from a tag, found by decoding it whole. Its
// leading bytes pick the decoder (never the decoder's own guess): JPEG, PNG,
// GIF and WebP go through libvips, BMP through gdk-pixbuf; anything else has
// no size. A cut or damaged picture has none either. A large picture is not
// decoded: its size comes from its header once its container is whole, so a
// huge cover never holds a task thread for seconds.
#include <cstdint>
#include <optional>
#include <string_view>

namespace velmo::tagedit {

// Pictures whose decoded pixels would take more are refused from their
// header, before any pixel is decoded.
inline constexpr uint64_t kMaxDecodedBytes = uint64_t{512} << 20;

// Pictures whose decoded pixels would take more are checked by their
// structure instead of decoded (a 4096 x 4096 RGBA picture just fits).
inline constexpr uint64_t kWholeDecodeBytes = uint64_t{64} << 20;

struct PictureSize {
  int width = 0;
  int height = 0;
};

// Decodes every pixel (and drops them) so that only a whole picture has a
// size; a picture whose decoded pixels would take more than `max_bytes` has
// none, one over `whole_decode_bytes` is checked by its structure.
std::optional<PictureSize> picture_size(std::string_view bytes, uint64_t max_bytes = kMaxDecodedBytes,
                                        uint64_t whole_decode_bytes = kWholeDecodeBytes);

}  // namespace velmo::tagedit
