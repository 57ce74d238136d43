#include "tagedit/picture_decoders.hpp"

#include <algorithm>

namespace velmo::tagedit {

std::optional<PictureFormat> sniff_picture(std::string_view b) {
  if (b.starts_with("\xFF\xD8\xFF")) return PictureFormat::Jpeg;
  if (b.starts_with("\x89PNG\r\n\x1A\n")) return PictureFormat::Png;
  if (b.starts_with("GIF87a") || b.starts_with("GIF89a")) return PictureFormat::Gif;
  if (b.size() >= 12 && b.starts_with("RIFF") && b.substr(8, 4) == "WEBP") return PictureFormat::Webp;
  if (b.starts_with("BM")) return PictureFormat::Bmp;
  return std::nullopt;
}

Status check_decode_limit(uint64_t max_bytes, uint64_t width, uint64_t height, uint64_t bytes_per_pixel) {
  // Dividing keeps a header's huge sizes from overflowing the product.
  const bool fits =
      width != 0 && height != 0 && bytes_per_pixel != 0 && width <= max_bytes / bytes_per_pixel / height;
  if (!fits) return fail(std::string(kPictureTooLarge));
  return {};
}

// libvips -------------------------------------------------------------------------

const VipsLibrary* vips_ready() {
  static const VipsLibrary* const ready = []() -> const VipsLibrary* {
    const VipsLibrary* library = load_vips_library();
    // The check VIPS_INIT makes: the library speaks the interface these
    // headers describe.
    if (!library || library->version(3) - library->version(5) != VIPS_LIBRARY_CURRENT - VIPS_LIBRARY_AGE)
      return nullptr;
    if (library->init("velmo") != 0) return nullptr;
    // Only the loaders named below ever run, and none that is not fit for
    // pictures from outside; decoded images are never reused.
    library->block_untrusted_set(TRUE);
    library->cache_set_max(0);
    return library;
  }();
  return ready;
}

namespace {

using VipsBufferLoad = int (*)(void*, size_t, VipsImage**, ...);

VipsBufferLoad vips_loader(const VipsLibrary& library, PictureFormat format) {
  switch (format) {
    case PictureFormat::Jpeg:
      return library.jpegload_buffer;
    case PictureFormat::Png:
      return library.pngload_buffer;
    case PictureFormat::Gif:
      return library.gifload_buffer;
    default:
      return library.webpload_buffer;
  }
}

}  // namespace

VipsImagePtr vips_load(std::string_view bytes, PictureFormat format) {
  const VipsLibrary* library = vips_ready();
  if (!library) return nullptr;
  VipsImage* loaded = nullptr;
  const int failed = vips_loader(*library, format)(const_cast<char*>(bytes.data()), bytes.size(), &loaded, "access",
                                                   VIPS_ACCESS_SEQUENTIAL, "fail_on", VIPS_FAIL_ON_WARNING, nullptr);
  VipsImagePtr image(loaded);
  return failed ? nullptr : std::move(image);
}

Status check_decode_limit(uint64_t max_bytes, VipsImage* image) {
  const VipsLibrary& v = vips();
  const int width = v.image_get_width(image);
  const int height = v.image_get_height(image);
  const uint64_t pixel_bytes = uint64_t(v.image_get_bands(image)) * v.format_sizeof(v.image_get_format(image));
  return check_decode_limit(max_bytes, width > 0 ? width : 0, height > 0 ? height : 0, pixel_bytes);
}

std::string take_vips_error() {
  const VipsLibrary* library = vips_ready();
  char* copy = library ? library->error_buffer_copy() : nullptr;
  std::string text = copy ? copy : "";
  g_free(copy);
  std::ranges::replace(text, '\n', ' ');
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text.empty() ? "the picture could not be decoded" : text;
}

// gdk-pixbuf ----------------------------------------------------------------------

namespace {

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
  if (!check_decode_limit(load.max_bytes, width > 0 ? width : 0, height > 0 ? height : 0, 4)) {
    load.too_large = true;
    gdk_pixbuf_loader_set_size(loader, 0, 0);
  }
}

void on_area_updated(GdkPixbufLoader*, int, int, int, int height, gpointer data) {
  static_cast<BmpLoad*>(data)->rows_decoded += height;
}

std::string gerror_text(GError* error, std::string_view otherwise) {
  std::string text = error && error->message ? error->message : std::string(otherwise);
  if (error) g_error_free(error);
  return text;
}

// The 14-byte file header (the pixels' offset at byte 10), then the info
// header whose first four bytes give its own size, then the colour table of
// four bytes an entry, whose count an info header of 40 bytes or more gives
// at its byte 32; little-endian numbers.
bool bmp_header_fits(std::string_view bytes) {
  constexpr size_t kFileHeader = 14;
  constexpr uint64_t kInfoWithColourCount = 40;
  if (bytes.size() < kFileHeader + 4) return false;
  const auto number_at = [&](size_t at) {
    uint32_t n = 0;
    for (int i = 3; i >= 0; --i) n = n << 8 | static_cast<unsigned char>(bytes[at + i]);
    return n;
  };
  const uint64_t info_size = number_at(kFileHeader);
  if (info_size > bytes.size() - kFileHeader || number_at(10) > bytes.size()) return false;
  if (info_size < kInfoWithColourCount) return true;
  const uint64_t colours = number_at(kFileHeader + 32);
  return colours <= (bytes.size() - kFileHeader - info_size) / 4;
}

}  // namespace

BmpDecode decode_bmp(std::string_view bytes, uint64_t max_bytes) {
  // The loader sets aside as much memory as the headers say lies before the
  // pixels, 4 GiB for a few bytes that claim so: the headers must fit in the
  // picture, and its pixels begin inside it, before the loader sees it.
  if (!bmp_header_fits(bytes)) return {nullptr, std::string(kBmpHeaderPastEnd)};
  const std::unique_ptr<GdkPixbufLoader, GObjectUnref> loader(gdk_pixbuf_loader_new_with_type("bmp", nullptr));
  if (!loader) return {nullptr, "the BMP decoder is missing"};
  BmpLoad load{.max_bytes = max_bytes};
  g_signal_connect(loader.get(), "size-prepared", G_CALLBACK(on_size_prepared), &load);
  g_signal_connect(loader.get(), "area-updated", G_CALLBACK(on_area_updated), &load);
  GError* error = nullptr;
  // A failed write closes the loader itself.
  if (!gdk_pixbuf_loader_write(loader.get(), reinterpret_cast<const guchar*>(bytes.data()), bytes.size(), &error))
    return {nullptr, load.too_large ? std::string(kPictureTooLarge) : gerror_text(error, "damaged BMP data")};
  if (!gdk_pixbuf_loader_close(loader.get(), &error))
    return {nullptr, load.too_large ? std::string(kPictureTooLarge) : gerror_text(error, "damaged BMP data")};
  if (load.too_large) return {nullptr, std::string(kPictureTooLarge)};
  // The loader accepts a picture whose rows run out early: every row must
  // have been decoded.
  GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader.get());
  if (!pixbuf || load.height <= 0 || load.rows_decoded < load.height) return {nullptr, "damaged BMP data"};
  g_object_ref(pixbuf);
  return {std::unique_ptr<GdkPixbuf, GObjectUnref>(pixbuf), {}};
}

}  // namespace velmo::tagedit
