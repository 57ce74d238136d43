#pragma once
// Small pictures for the tag tests, made in memory: libvips encodes JPEG,
// PNG, GIF and WebP; BMP is written here, byte by byte.
#include <gtest/gtest.h>
#include <vips/vips.h>

#include <cstdint>
#include <string>

namespace velmo::tagedit::testing {

// A noisy colour picture of `width` x `height` in the format of `suffix`
// (".jpg", ".png", ".gif", ".webp"): noise leaves the encoder much to write,
// so a cut in the middle falls in the picture data. The noise is the same in
// every run: damage written over random bytes would now and then happen to
// read as valid data (a JPEG's fill bytes before a stuffed zero).
inline std::string encoded_picture(const char* suffix, int width, int height) {
  if (VIPS_INIT("velmo-tests") != 0) ADD_FAILURE() << "libvips did not start";
  VipsImage* noise = nullptr;
  VipsImage* grey = nullptr;
  VipsImage* colour = nullptr;
  void* buffer = nullptr;
  size_t size = 0;
  const bool made = vips_gaussnoise(&noise, width, height, "mean", 128.0, "sigma", 40.0, "seed", 1, nullptr) == 0 &&
                    vips_cast_uchar(noise, &grey, nullptr) == 0 &&
                    vips_colourspace(grey, &colour, VIPS_INTERPRETATION_sRGB, nullptr) == 0 &&
                    vips_image_write_to_buffer(colour, suffix, &buffer, &size, nullptr) == 0;
  for (VipsImage* image : {colour, grey, noise})
    if (image) g_object_unref(image);
  std::string bytes = made ? std::string(static_cast<const char*>(buffer), size) : std::string();
  g_free(buffer);
  if (!made) ADD_FAILURE() << "could not encode " << suffix;
  return bytes;
}

inline void put_le(std::string& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += char((value >> (8 * i)) & 0xFF);
}

// A 24-bit BMP; `claimed_height` may differ from the rows it holds.
inline std::string bmp_picture(int width, int height, int claimed_height = 0) {
  const uint32_t row = (uint32_t(width) * 3 + 3) / 4 * 4;
  std::string out = "BM";
  put_le(out, 54 + row * height, 4);
  put_le(out, 0, 4);
  put_le(out, 54, 4);  // where the pixels start
  put_le(out, 40, 4);  // BITMAPINFOHEADER
  put_le(out, width, 4);
  put_le(out, claimed_height ? claimed_height : height, 4);
  put_le(out, 1, 2);   // planes
  put_le(out, 24, 2);  // bits per pixel
  put_le(out, 0, 4);   // no compression
  put_le(out, row * height, 4);
  put_le(out, 2835, 4);
  put_le(out, 2835, 4);
  put_le(out, 0, 4);
  put_le(out, 0, 4);
  out.append(size_t(row) * height, '\x80');
  return out;
}

inline uint32_t crc32(std::string_view bytes) {
  uint32_t crc = 0xFFFFFFFF;
  for (const char c : bytes) {
    crc ^= uint8_t(c);
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
  }
  return ~crc;
}

inline void put_be(std::string& out, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) out[at + i] = char((value >> (24 - 8 * i)) & 0xFF);
}

// A real small PNG whose header (with a correct checksum) claims another size.
inline std::string png_claiming(int width, int height) {
  std::string png = encoded_picture(".png", 2, 2);
  // Signature (8), IHDR length and type (8), then width and height.
  put_be(png, 16, width);
  put_be(png, 20, height);
  put_be(png, 29, crc32(std::string_view(png).substr(12, 17)));
  return png;
}

}  // namespace velmo::tagedit::testing
