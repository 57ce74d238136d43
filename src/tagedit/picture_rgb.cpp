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
  const VipsLibrary& v = vips();
  if (v.image_get_interpretation(image.get()) == VIPS_INTERPRETATION_CMYK)
    image = then(std::move(image), [&v](VipsImage* in, VipsImage** out) {
      return v.colourspace(in, out, VIPS_INTERPRETATION_sRGB, nullptr);
    });
  if (!image) return nullptr;
  if (v.image_get_bands(image.get()) < 3) {
    image = then(std::move(image), [&v](VipsImage* in, VipsImage** out) {
      VipsImage* grey = nullptr;
      if (v.extract_band(in, &grey, 0, nullptr) != 0) return -1;
      VipsImage* three[] = {grey, grey, grey};
      const int r = v.bandjoin(three, out, 3, nullptr);
      g_object_unref(grey);
      return r;
    });
  } else if (v.image_get_bands(image.get()) > 3) {
    image = then(std::move(image),
                 [&v](VipsImage* in, VipsImage** out) { return v.extract_band(in, out, 0, "n", 3, nullptr); });
  }
  return then(std::move(image), [&v](VipsImage* in, VipsImage** out) {
    return v.cast(in, out, VIPS_FORMAT_UCHAR, "shift", TRUE, nullptr);
  });
}

Status vips_rows(std::string_view bytes, PictureFormat format, RgbRows& out, uint64_t max_bytes) {
  VipsImagePtr image = vips_load(bytes, format);
  if (!image) return fail(take_vips_error());
  if (auto fits = check_decode_limit(max_bytes, image.get()); !fits) return fits;
  const VipsLibrary& v = vips();
  const int width = v.image_get_width(image.get());
  const int height = v.image_get_height(image.get());
  const VipsImagePtr rgb = to_rgb8(std::move(image));
  if (!rgb) return fail(take_vips_error());

  // A strip at a time, in this thread: the decoder's errors reach us without
  // fail, where libvips' thread pool can lose one.
  const std::unique_ptr<VipsRegion, GObjectUnref> region(v.region_new(rgb.get()));
  out.begin(width, height);
  constexpr int kStrip = 16;
  for (int top = 0; top < height; top += kStrip) {
    VipsRect strip{0, top, width, std::min(kStrip, height - top)};
    if (v.region_prepare(region.get(), &strip) != 0) return fail(take_vips_error());
    // Each row starts at the region's left edge, the picture's: the address
    // VIPS_REGION_ADDR gives, without the library calls it makes.
    for (int y = strip.top; y < strip.top + strip.height; ++y)
      out.row(reinterpret_cast<const uint8_t*>(region->data + (y - region->valid.top) * VIPS_REGION_LSKIP(region.get())));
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
