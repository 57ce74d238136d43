#include "tagedit/picture_rgb.hpp"

#include <algorithm>
#include <cstring>
#include <vector>

#include "tagedit/picture_decoders.hpp"

namespace velmo::tagedit {

namespace {

// Runs one libvips operation on `image`; null when it fails.
template <class Op>
VipsImagePtr then(VipsImagePtr image, Op op) {
  if (!image) return nullptr;
  VipsImage* out = nullptr;
  if (op(image.get(), &out) != 0) return nullptr;
  return VipsImagePtr(out);
}

// The bands as 8-bit sRGB: CMYK converted, alpha dropped, grey spread to
// three channels, 16-bit samples shifted down.
VipsImagePtr to_rgb8(VipsImagePtr image) {
  if (vips_image_get_interpretation(image.get()) == VIPS_INTERPRETATION_CMYK)
    image = then(std::move(image), [](VipsImage* in, VipsImage** out) {
      return vips_colourspace(in, out, VIPS_INTERPRETATION_sRGB, nullptr);
    });
  if (!image) return nullptr;
  if (vips_image_get_bands(image.get()) < 3) {
    image = then(std::move(image), [](VipsImage* in, VipsImage** out) {
      VipsImage* grey = nullptr;
      if (vips_extract_band(in, &grey, 0, nullptr) != 0) return -1;
      VipsImage* three[] = {grey, grey, grey};
      const int r = vips_bandjoin(three, out, 3, nullptr);
      g_object_unref(grey);
      return r;
    });
  } else if (vips_image_get_bands(image.get()) > 3) {
    image = then(std::move(image),
                 [](VipsImage* in, VipsImage** out) { return vips_extract_band(in, out, 0, "n", 3, nullptr); });
  }
  return then(std::move(image), [](VipsImage* in, VipsImage** out) {
    return vips_cast(in, out, VIPS_FORMAT_UCHAR, "shift", TRUE, nullptr);
  });
}

Status vips_rows(std::string_view bytes, PictureFormat format, RgbRows& out, uint64_t max_bytes) {
  VipsImagePtr image = vips_load(bytes, format);
  if (!image) return fail(take_vips_error());
  if (auto fits = check_decode_limit(max_bytes, image.get()); !fits) return fits;
  const int width = vips_image_get_width(image.get());
  const int height = vips_image_get_height(image.get());
  const VipsImagePtr rgb = to_rgb8(std::move(image));
  if (!rgb) return fail(take_vips_error());

  // A strip at a time, in this thread: the decoder's errors reach us without
  // fail, where libvips' thread pool can lose one.
  const std::unique_ptr<VipsRegion, GObjectUnref> region(vips_region_new(rgb.get()));
  out.begin(width, height);
  constexpr int kStrip = 16;
  for (int top = 0; top < height; top += kStrip) {
    VipsRect strip{0, top, width, std::min(kStrip, height - top)};
    if (vips_region_prepare(region.get(), &strip) != 0) return fail(take_vips_error());
    for (int y = strip.top; y < strip.top + strip.height; ++y)
      out.row(reinterpret_cast<const uint8_t*>(VIPS_REGION_ADDR(region.get(), 0, y)));
  }
  return {};
}

Status bmp_rows(std::string_view bytes, RgbRows& out, uint64_t max_bytes) {
  const BmpDecode bmp = decode_bmp(bytes, max_bytes);
  if (!bmp.pixbuf) return fail(bmp.error);
  GdkPixbuf* p = bmp.pixbuf.get();
  const int width = gdk_pixbuf_get_width(p);
  const int height = gdk_pixbuf_get_height(p);
  const int channels = gdk_pixbuf_get_n_channels(p);
  const int stride = gdk_pixbuf_get_rowstride(p);
  const guchar* pixels = gdk_pixbuf_read_pixels(p);
  std::vector<uint8_t> row(size_t(width) * 3);
  out.begin(width, height);
  for (int y = 0; y < height; ++y) {
    const guchar* src = pixels + size_t(y) * stride;
    for (int x = 0; x < width; ++x) std::memcpy(&row[size_t(x) * 3], src + size_t(x) * channels, 3);
    out.row(row.data());
  }
  return {};
}

}  // namespace

Status decode_rgb(std::string_view bytes, RgbRows& out, uint64_t max_bytes) {
  const auto format = sniff_picture(bytes);
  if (!format) return fail("the data is not a JPEG, PNG, GIF, WebP or BMP picture");
  return *format == PictureFormat::Bmp ? bmp_rows(bytes, out, max_bytes) : vips_rows(bytes, *format, out, max_bytes);
}

}  // namespace velmo::tagedit
