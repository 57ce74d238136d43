#pragma once
// Private to tagedit: the decoders pictures from tags and from the user go
// through. The leading bytes pick the decoder (never a library's own guess):
// JPEG, PNG, GIF and WebP through libvips with untrusted loaders blocked,
// BMP through gdk-pixbuf's BMP loader alone.
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "tagedit/vips_library.hpp"
#include "util/result.hpp"

namespace velmo::tagedit {

enum class PictureFormat { Jpeg, Png, Gif, Webp, Bmp };

std::optional<PictureFormat> sniff_picture(std::string_view bytes);

// Every decoder's refusal of a picture whose pixels would take too much.
inline constexpr std::string_view kPictureTooLarge = "the picture is too large";

// The one decode-limit check, made from the header before any pixel is
// decoded: `width` x `height` pixels of `bytes_per_pixel` must fit in
// `max_bytes` (an empty picture never does); fails with kPictureTooLarge.
Status check_decode_limit(uint64_t max_bytes, uint64_t width, uint64_t height, uint64_t bytes_per_pixel);

struct GObjectUnref {
  void operator()(void* object) const { g_object_unref(object); }
};
using VipsImagePtr = std::unique_ptr<VipsImage, GObjectUnref>;

// Loads and starts libvips once; null when it cannot.
const VipsLibrary* vips_ready();

// The started library, for code holding an image vips_load made.
inline const VipsLibrary& vips() { return *vips_ready(); }

// The header of a JPEG, PNG, GIF or WebP picture; its pixels are decoded when
// asked for, top to bottom, and a decoder warning (damaged data) fails them.
// `bytes` must outlive the image. Null with the error in vips' buffer.
VipsImagePtr vips_load(std::string_view bytes, PictureFormat format);

// The decode-limit check of a picture libvips has read the header of, at the
// bytes a pixel takes in its own bands and format.
Status check_decode_limit(uint64_t max_bytes, VipsImage* image);

// libvips' error text, taken off its buffer, on one line.
std::string take_vips_error();

// A BMP decoded whole, refused from its header when its pixels would take
// more than `max_bytes`, and when its rows run out early.
struct BmpDecode {
  std::unique_ptr<GdkPixbuf, GObjectUnref> pixbuf;  // null when `error` says why
  std::string error;
};
inline constexpr std::string_view kBmpHeaderPastEnd = "damaged BMP data: its headers run past its end";
BmpDecode decode_bmp(std::string_view bytes, uint64_t max_bytes);

}  // namespace velmo::tagedit
