/*
 * Follows a cover from its art text to the finished JPEG. prepare_cover picks the source, a file
 * or base64 text, and cover_from_picture decodes, shrinks and encodes it. The steps between are
 * also tested alone: lenient base64, the fitted size and the area average. The results are read
 * back from the JPEG bytes, through picture_size, libvips or a walk over the segments, so the
 * checks do not rest on what the Cover says of itself.
 */
#include "tagedit/cover.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <vips/vips.h>

#include <cerrno>

#include "pictures.hpp"
#include "support/temp_folder.hpp"
#include "tagedit/area_reduce.hpp"
#include "tagedit/cover_source.hpp"
#include "tagedit/data_url.hpp"
#include "tagedit/picture_size.hpp"
#include "util/os_error.hpp"

using namespace velmo::tagedit;
using namespace velmo::tagedit::testing;
using namespace std::string_literals;
using velmo::os_error_text;
using velmo::test_support::TempFolder;
using velmo::test_support::write_file;

namespace {

// Keeps three outcomes apart: an error, a success that asks for no cover, and a cover.
std::string outcome(const velmo::Result<std::optional<Cover>>& cover) {
  if (!cover) return "error: " + cover.error();
  return *cover ? "cover" : "none";
}

// A picture of `width` x `height` whose every pixel is `rgba`, as PNG.
std::string flat_png(int width, int height, std::array<uint8_t, 4> rgba) {
  std::vector<uint8_t> pixels;
  for (int i = 0; i < width * height; ++i) pixels.insert(pixels.end(), rgba.begin(), rgba.end());
  // libvips does not copy this memory, so `pixels` must live until the PNG is written.
  VipsImage* image = vips_image_new_from_memory(pixels.data(), pixels.size(), width, height, 4, VIPS_FORMAT_UCHAR);
  void* buffer = nullptr;
  size_t size = 0;
  EXPECT_EQ(vips_image_write_to_buffer(image, ".png", &buffer, &size, nullptr), 0);
  g_object_unref(image);
  std::string png(static_cast<const char*>(buffer), size);
  g_free(buffer);
  return png;
}

// The JPEG's segments up to its scan: marker and payload.
std::vector<std::pair<uint8_t, std::string>> jpeg_segments(const std::string& jpeg) {
  std::vector<std::pair<uint8_t, std::string>> out;
  // Starts behind the two bytes FF D8. A segment's length is big-endian and counts its own two
  // bytes but not the marker: a length of 16 means 14 bytes of payload and a step of 18.
  for (size_t at = 2; at + 4 <= jpeg.size() && uint8_t(jpeg[at]) == 0xFF;) {
    const uint8_t marker = uint8_t(jpeg[at + 1]);
    const size_t length = (uint8_t(jpeg[at + 2]) << 8) | uint8_t(jpeg[at + 3]);
    out.emplace_back(marker, jpeg.substr(at + 4, length - 2));
    // After the scan header comes compressed data without a length, so the walk cannot go on.
    if (marker == 0xDA) break;
    at += 2 + length;
  }
  return out;
}

TEST(Cover, ArtTextsThatAskForNoCoverAndTheStopsOfTheOthers) {
  TempFolder dir;
  // Five bytes: no picture, and one more than the limit of 4 used at the end of this test.
  write_file(dir.path() / "not-a-picture.png", "hello");
  ASSERT_EQ(::mkfifo((dir.path() / "pipe.png").c_str(), 0600), 0);
  const std::string png = encoded_picture(".png", 4, 3);
  struct Case {
    std::string art;
    std::string want;
  };
  // A text without an exact "file:" or "b64:" prefix means no cover, not an error. "b64:" with
  // nothing behind it does count as a picture and fails as unreadable data, while a tab already
  // fails as base64.
  const Case cases[] = {
      // compared exactly and case-sensitively
      {"keep", "none"},
      {"", "none"},
      {"remove", "none"},
      {"Remove", "none"},
      {"FILE:" + dir.str() + "/x.png", "none"},
      {"B64:" + base64(png), "none"},
      {"b64:" + base64(png), "cover"},
      {"b64:\t" + base64(png), "error: picture data is damaged"},
      {"b64:" + base64(png) + "!", "error: picture data is damaged"},
      {"b64:", "error: not a picture I can read (the data is not a JPEG, PNG, GIF, WebP or BMP picture)"},
      {"file:" + dir.str() + "/missing.png", "error: could not read the picture (" + os_error_text(ENOENT) + ")"},
      {"file:" + dir.str(), "error: could not read the picture (" + os_error_text(EISDIR) + ")"},
      // a named pipe answers at once instead of waiting for a writer
      {"file:" + dir.str() + "/pipe.png", "error: could not read the picture (" + os_error_text(EINVAL) + ")"},
  };
  for (const Case& c : cases) EXPECT_EQ(outcome(prepare_cover(c.art)), c.want) << c.art.substr(0, 60);

  const auto damaged = prepare_cover("file:" + dir.str() + "/not-a-picture.png");
  ASSERT_FALSE(damaged);
  EXPECT_TRUE(damaged.error().starts_with("not a picture I can read (")) << damaged.error();
  // A file larger than the limit is refused before it is read.
  EXPECT_EQ(read_picture_file(dir.str() + "/not-a-picture.png", 4).error(), os_error_text(EFBIG));
}

TEST(Cover, Base64IsReadLeniently) {
  // Sixteen bytes: the first three encode to "++++" and the last, FF, stands alone as "/w==". The
  // s suffix keeps the zero byte from ending the string.
  const std::string bytes = "\xFB\xEF\xBE any bytes \x00\xFF"s;
  const std::string standard = base64(bytes);  // holds "+", "/" and closing "="
  std::string url_safe = standard;
  for (char& c : url_safe) c = c == '+' ? '-' : c == '/' ? '_' : c;
  while (url_safe.ends_with('=')) url_safe.pop_back();
  std::string wrapped = standard;
  // Each insert shifts what follows it, so the "=" at 12 lands between the ninth and tenth letters
  // of the data.
  wrapped.insert(8, "\r\n");
  wrapped.insert(3, " ");
  wrapped.insert(12, "=");  // an "=" inside does not end the data
  for (const std::string& text : {standard, url_safe, wrapped}) {
    const auto decoded = decode_base64_lenient(text);
    ASSERT_TRUE(decoded) << text;
    EXPECT_EQ(*decoded, bytes) << text;
  }
  // Q stands for 16, so QQ is 010000 010000: the first eight bits are 0x41 and four zero bits
  // remain.
  EXPECT_EQ(decode_base64_lenient("QQ").value(), "A");  // leftover bits dropped
  // Space, CR and LF are skipped, but a tab is damage.
  EXPECT_EQ(decode_base64_lenient("QQ\t").error(), "picture data is damaged");
  EXPECT_EQ(decode_base64_lenient("Q\xC3\xA9").error(), "picture data is damaged");
}

TEST(Cover, FitsIntoAThousandPixelsWithoutEnlarging) {
  struct Case {
    int width, height, fitted_width, fitted_height;
  };
  // The longer side becomes 1000 and the other is rounded: 2000 / 3 = 666.7 gives 667, and 3 / 5 =
  // 0.6 gives 1, not 0. A picture already within 1000 stays as it is.
  const Case cases[] = {
      {3000, 2000, 1000, 667}, {1000, 1001, 999, 1000}, {5000, 3, 1000, 1}, {3, 5000, 1, 1000},
      {1000, 1000, 1000, 1000}, {1, 1, 1, 1},           {1001, 1, 1000, 1}, {2001, 1000, 1000, 500},
  };
  for (const Case& c : cases) {
    const CoverSize size = fitted_size(c.width, c.height);
    EXPECT_EQ(size.width, c.fitted_width) << c.width << "x" << c.height;
    EXPECT_EQ(size.height, c.fitted_height) << c.width << "x" << c.height;
  }
  // Decoded, reduced and encoded for real.
  for (const auto& [picture, want] : {std::pair{encoded_picture(".png", 3000, 2000), "1000 x 667"},
                                      std::pair{encoded_picture(".gif", 1, 1), "1 x 1"},
                                      std::pair{bmp_picture(1200, 3), "1000 x 3"},
                                      std::pair{encoded_picture(".webp", 40, 30), "40 x 30"}}) {
    // The 1200 x 3 picture has a height of exactly 2.5 after scaling, which must round up to 3.
    const auto cover = cover_from_picture(picture);
    ASSERT_TRUE(cover) << cover.error();
    const auto size = picture_size(cover->jpeg);
    ASSERT_TRUE(size);
    EXPECT_EQ(std::to_string(size->width) + " x " + std::to_string(size->height), want);
    EXPECT_EQ(std::to_string(cover->width) + " x " + std::to_string(cover->height), want);
  }
}

TEST(Cover, TransparentPixelsKeepTheirStoredColour) {
  // Fully transparent, stored colour (200, 40, 90): no background shows.
  const auto cover = cover_from_picture(flat_png(1500, 10, {200, 40, 90, 0}));
  ASSERT_TRUE(cover) << cover.error();
  VipsImage* decoded = nullptr;
  ASSERT_EQ(vips_jpegload_buffer(const_cast<char*>(cover->jpeg.data()), cover->jpeg.size(), &decoded, nullptr), 0);
  double pixel[3] = {};
  double* values = nullptr;
  int n = 0;
  // 1500 x 10 shrinks to 1000 x 7, so (500, 3) lies near the middle, away from the edges.
  ASSERT_EQ(vips_getpoint(decoded, &values, &n, 500, 3, nullptr), 0);
  // Three bands: the alpha channel is gone.
  ASSERT_EQ(n, 3);
  for (int i = 0; i < 3; ++i) pixel[i] = values[i];
  g_free(values);
  g_object_unref(decoded);
  // JPEG is lossy, so the colour may be off by a little.
  EXPECT_NEAR(pixel[0], 200, 4);
  EXPECT_NEAR(pixel[1], 40, 4);
  EXPECT_NEAR(pixel[2], 90, 4);
}

// A source pixel cut by a target pixel's edge counts by the part inside it.
TEST(Cover, AreasAverageWithCutPixelsWeighted) {
  // 3 x 2 grey-ish pixels to 2 x 1: each target takes 1.5 columns of both rows.
  const uint8_t top[] = {0, 0, 0, 90, 90, 90, 180, 180, 180};
  const uint8_t bottom[] = {30, 0, 0, 120, 0, 0, 210, 0, 0};
  // Both rows go in, top first, before the result is taken. The divisor 3 is 1.5 columns times 2
  // rows; green, zero in the bottom row, gives (0 + 45) / 3 = 15 and (45 + 180) / 3 = 75.
  AreaReduce reduce(3, 2, 2, 1);
  reduce.add_row(top);
  reduce.add_row(bottom);
  // Red: (0 + 45 + 30 + 60) / 3 = 45 and (45 + 180 + 60 + 210) / 3 = 165.
  EXPECT_EQ(reduce.take(), (std::vector<uint8_t>{45, 15, 15, 165, 75, 75}));
}

TEST(Cover, IsABaselineJfifJpegWithFullColourSampling) {
  const auto cover = cover_from_picture(encoded_picture(".png", 64, 48));
  ASSERT_TRUE(cover) << cover.error();
  ASSERT_TRUE(cover->jpeg.starts_with("\xFF\xD8"));
  const auto segments = jpeg_segments(cover->jpeg);
  ASSERT_FALSE(segments.empty());
  // APP0 first: "JFIF\0", version, units 0 (an aspect ratio), 1:1.
  EXPECT_EQ(segments[0].first, 0xE0);
  EXPECT_EQ(segments[0].second.substr(0, 5), "JFIF"s + '\0');
  // Offset 7 skips the five bytes of "JFIF\0" and the two of the version.
  EXPECT_EQ(segments[0].second.substr(7, 5), "\x00\x00\x01\x00\x01"s);
  // Set when a baseline frame header turns up; without it, a file lacking one would pass the loop
  // unchecked.
  bool sof0 = false;
  for (const auto& [marker, payload] : segments) {
    EXPECT_NE(marker, 0xE1) << "Exif";
    EXPECT_NE(marker, 0xE2) << "colour profile";
    EXPECT_NE(marker, 0xC2) << "progressive";
    if (marker != 0xC0) continue;
    sof0 = true;
    // precision, height, width, component count, then id / sampling / table.
    ASSERT_EQ(payload.size(), 6u + 3 * 3);
    EXPECT_EQ(uint8_t(payload[5]), 3);
    // 0x11 is one sample across and one down. With the same factor on all three components, colour
    // keeps the full resolution.
    for (int c = 0; c < 3; ++c) EXPECT_EQ(uint8_t(payload[6 + 3 * c + 1]), 0x11) << "component " << c;
  }
  EXPECT_TRUE(sof0);
}

}  // namespace
