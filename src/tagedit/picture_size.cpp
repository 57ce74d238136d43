/*
 * Finds a picture's width and height and gives none for a picture that is cut short. The leading
 * bytes choose the path: a BMP is decoded in full by gdk-pixbuf, while the other formats first
 * have their header read by libvips. Their decoded size is then held against two limits: above the
 * larger there is no size, up to the smaller every row is decoded, and in between only the
 * container's structure is checked.
 */
#include "tagedit/picture_size.hpp"

#include <algorithm>

#include "tagedit/picture_decoders.hpp"
#include "tagedit/picture_structure.hpp"

namespace velmo::tagedit {

namespace {

// Every row, a strip at a time, in this thread: the decoder's errors reach us
// without fail, where libvips' thread pool can lose one, and the picture is
// never held whole.
bool decodes_whole(VipsImage* image) {
  const VipsLibrary& v = vips();
  const std::unique_ptr<VipsRegion, GObjectUnref> region(v.region_new(image));
  const int width = v.image_get_width(image);
  const int height = v.image_get_height(image);
  constexpr int kStrip = 16;
  for (int top = 0; top < height; top += kStrip) {
    // The last strip is cut to the rows that are left: a height of 40 gives strips of 16, 16 and
    // 8.
    VipsRect strip{0, top, width, std::min(kStrip, height - top)};
    if (v.region_prepare(region.get(), &strip) != 0) return false;
  }
  return true;
}

std::optional<PictureSize> vips_size(std::string_view bytes, PictureFormat format, uint64_t max_bytes,
                                     uint64_t whole_decode_bytes) {
  const VipsImagePtr image = vips_load(bytes, format);
  if (!image) {
    // The load may have failed because libvips could not start, so the pointer is tested here;
    // vips() would dereference null.
    if (const VipsLibrary* library = vips_ready()) library->error_clear();
    return std::nullopt;
  }
  const VipsLibrary& v = vips();
  const int width = v.image_get_width(image.get());
  const int height = v.image_get_height(image.get());
  // With the default limits, 5000 x 5000 pixels at 4 bytes take 100,000,000 bytes: under 512 MiB
  // but over 64 MiB, so only the container is checked.
  const bool whole = check_decode_limit(max_bytes, image.get()) &&
                     (check_decode_limit(whole_decode_bytes, image.get()) ? decodes_whole(image.get())
                                                                          : container_is_whole(bytes, format));
  // A failed check is an ordinary answer here, so its text must not stay in the shared buffer for
  // a later take_vips_error to pick up.
  v.error_clear();
  if (!whole) return std::nullopt;
  return PictureSize{width, height};
}

}  // namespace

std::optional<PictureSize> picture_size(std::string_view bytes, uint64_t max_bytes, uint64_t whole_decode_bytes) {
  const auto format = sniff_picture(bytes);
  if (!format) return std::nullopt;
  if (*format != PictureFormat::Bmp) return vips_size(bytes, *format, max_bytes, whole_decode_bytes);
  const BmpDecode bmp = decode_bmp(bytes, max_bytes);
  if (!bmp.pixbuf) return std::nullopt;
  return PictureSize{gdk_pixbuf_get_width(bmp.pixbuf.get()), gdk_pixbuf_get_height(bmp.pixbuf.get())};
}

}  // namespace velmo::tagedit
