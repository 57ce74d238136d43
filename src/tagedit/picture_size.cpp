#include "tagedit/picture_size.hpp"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <vips/vips.h>

#include <algorithm>
#include <memory>

namespace velmo::tagedit {

namespace {

enum class Format { Jpeg, Png, Gif, Webp, Bmp };

std::optional<Format> sniff(std::string_view b) {
  if (b.starts_with("\xFF\xD8\xFF")) return Format::Jpeg;
  if (b.starts_with("\x89PNG\r\n\x1A\n")) return Format::Png;
  if (b.starts_with("GIF87a") || b.starts_with("GIF89a")) return Format::Gif;
  if (b.size() >= 12 && b.starts_with("RIFF") && b.substr(8, 4) == "WEBP") return Format::Webp;
  if (b.starts_with("BM")) return Format::Bmp;
  return std::nullopt;
}

bool within(uint64_t max_bytes, uint64_t width, uint64_t height, uint64_t bytes_per_pixel) {
  if (width == 0 || height == 0 || bytes_per_pixel == 0) return false;
  // Dividing keeps a header's huge sizes from overflowing the product.
  return width <= max_bytes / bytes_per_pixel / height;
}

struct GObjectUnref {
  void operator()(void* object) const { g_object_unref(object); }
};

// libvips -------------------------------------------------------------------------

bool vips_ready() {
  static const bool ready = [] {
    if (VIPS_INIT("velmo") != 0) return false;
    // Only the loaders named below ever run, and none that is not fit for
    // pictures from outside; decoded images are never reused.
    vips_block_untrusted_set(TRUE);
    vips_cache_set_max(0);
    return true;
  }();
  return ready;
}

using VipsBufferLoad = int (*)(void*, size_t, VipsImage**, ...);

VipsBufferLoad vips_loader(Format format) {
  switch (format) {
    case Format::Jpeg:
      return vips_jpegload_buffer;
    case Format::Png:
      return vips_pngload_buffer;
    case Format::Gif:
      return vips_gifload_buffer;
    default:
      return vips_webpload_buffer;
  }
}

// Every row, a strip at a time, in this thread: the decoder's errors reach us
// without fail, where libvips' thread pool can lose one, and the picture is
// never held whole.
bool decodes_whole(VipsImage* image) {
  const std::unique_ptr<VipsRegion, GObjectUnref> region(vips_region_new(image));
  const int width = vips_image_get_width(image);
  const int height = vips_image_get_height(image);
  constexpr int kStrip = 16;
  for (int top = 0; top < height; top += kStrip) {
    VipsRect strip{0, top, width, std::min(kStrip, height - top)};
    if (vips_region_prepare(region.get(), &strip) != 0) return false;
  }
  return true;
}

std::optional<PictureSize> vips_size(std::string_view bytes, Format format, uint64_t max_bytes) {
  if (!vips_ready()) return std::nullopt;
  // Loading reads the header only; the pixels are decoded when asked for,
  // top to bottom. A warning of the decoder (damaged data) fails it too.
  VipsImage* loaded = nullptr;
  const int failed = vips_loader(format)(const_cast<char*>(bytes.data()), bytes.size(), &loaded, "access",
                                         VIPS_ACCESS_SEQUENTIAL, "fail_on", VIPS_FAIL_ON_WARNING, nullptr);
  const std::unique_ptr<VipsImage, GObjectUnref> image(loaded);
  if (failed || !image) return std::nullopt;
  const int width = vips_image_get_width(image.get());
  const int height = vips_image_get_height(image.get());
  const uint64_t pixel_bytes =
      uint64_t(vips_image_get_bands(image.get())) * vips_format_sizeof(vips_image_get_format(image.get()));
  if (!within(max_bytes, width, height, pixel_bytes) || !decodes_whole(image.get())) return std::nullopt;
  return PictureSize{width, height};
}

// gdk-pixbuf ----------------------------------------------------------------------

struct BmpLoad {
  uint64_t max_bytes = 0;
  int width = 0;
  int height = 0;
  bool too_large = false;
  int64_t rows_decoded = 0;
};

void on_size_prepared(GdkPixbufLoader* loader, int width, int height, gpointer data) {
  auto& load = *static_cast<BmpLoad*>(data);
  load.width = width;
  load.height = height;
  // A size of 0 makes the loader stop before it allocates the pixels.
  // Four bytes a pixel: the most the loader keeps.
  if (!within(load.max_bytes, width > 0 ? width : 0, height > 0 ? height : 0, 4)) {
    load.too_large = true;
    gdk_pixbuf_loader_set_size(loader, 0, 0);
  }
}

void on_area_updated(GdkPixbufLoader*, int, int, int, int height, gpointer data) {
  static_cast<BmpLoad*>(data)->rows_decoded += height;
}

std::optional<PictureSize> bmp_size(std::string_view bytes, uint64_t max_bytes) {
  // The loader is named: gdk-pixbuf's own guess could pick any of its loaders.
  const std::unique_ptr<GdkPixbufLoader, GObjectUnref> loader(gdk_pixbuf_loader_new_with_type("bmp", nullptr));
  if (!loader) return std::nullopt;
  BmpLoad load{.max_bytes = max_bytes};
  g_signal_connect(loader.get(), "size-prepared", G_CALLBACK(on_size_prepared), &load);
  g_signal_connect(loader.get(), "area-updated", G_CALLBACK(on_area_updated), &load);
  // A failed write closes the loader itself.
  if (!gdk_pixbuf_loader_write(loader.get(), reinterpret_cast<const guchar*>(bytes.data()), bytes.size(), nullptr))
    return std::nullopt;
  const bool closed = gdk_pixbuf_loader_close(loader.get(), nullptr);
  // The loader accepts a picture whose rows run out early: every row must
  // have been decoded.
  if (!closed || load.too_large || load.height <= 0 || load.rows_decoded < load.height) return std::nullopt;
  return PictureSize{load.width, load.height};
}

}  // namespace

std::optional<PictureSize> picture_size(std::string_view bytes, uint64_t max_bytes) {
  const auto format = sniff(bytes);
  if (!format) return std::nullopt;
  return *format == Format::Bmp ? bmp_size(bytes, max_bytes) : vips_size(bytes, *format, max_bytes);
}

}  // namespace velmo::tagedit
