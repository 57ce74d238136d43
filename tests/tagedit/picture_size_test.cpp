#include "tagedit/picture_size.hpp"

#include <gtest/gtest.h>

#include "pictures.hpp"
#include "tagedit/picture_decoders.hpp"
#include "tagedit/picture_rgb.hpp"

using namespace velmo::tagedit;
using namespace velmo::tagedit::testing;

namespace {

std::string size_text(const std::optional<PictureSize>& size) {
  return size ? std::to_string(size->width) + " x " + std::to_string(size->height) : "none";
}

// A picture and the size it should have ("none": no size).
struct SizeCase {
  std::string name;
  std::string bytes;
  const char* size;
};

TEST(PictureSize, EachFormatDecodesThroughItsOwnLoader) {
  const std::string jpeg = encoded_picture(".jpg", 64, 48);
  const std::string png = encoded_picture(".png", 7, 5);
  const SizeCase cases[] = {
      {"jpeg", jpeg, "64 x 48"},
      {"png", png, "7 x 5"},
      {"gif", encoded_picture(".gif", 9, 4), "9 x 4"},
      {"webp", encoded_picture(".webp", 5, 3), "5 x 3"},
      {"bmp", bmp_picture(6, 2), "6 x 2"},
      // Cut or damaged pictures have no size.
      {"cut jpeg", jpeg.substr(0, jpeg.size() / 2), "none"},
      {"cut png", png.substr(0, png.size() - 20), "none"},
      {"bmp with rows missing", bmp_picture(6, 2, 40), "none"},
      {"damaged jpeg", std::string(jpeg).replace(jpeg.size() / 2, 40, 40, '\xFF'), "none"},
      // Only the leading bytes choose: nothing else is tried.
      {"unknown", "\x01\x02\x03\x04" + png, "none"},
      {"empty", "", "none"},
  };
  for (const SizeCase& c : cases) EXPECT_EQ(size_text(picture_size(c.bytes)), c.size) << c.name;
}

// Counts the rows a decoder hands on.
struct CountedRows final : RgbRows {
  void begin(int, int) override {}
  void row(const uint8_t*) override { ++rows; }
  int rows = 0;
};

// The decoded size is checked against the limit from the header: exactly at
// the limit decodes, one byte under it refuses, with the same words from the
// size and the RGB decoding of every format.
TEST(PictureSize, TheDecodedSizeLimitIsCheckedFromTheHeader) {
  struct Case {
    std::string name;
    std::string bytes;
    uint64_t decoded;  // bytes of the decoded picture
  };
  const Case cases[] = {
      {"jpeg", encoded_picture(".jpg", 16, 8), 16 * 8 * 3},
      {"png", encoded_picture(".png", 16, 8), 16 * 8 * 3},
      {"webp", encoded_picture(".webp", 16, 8), 16 * 8 * 3},
      {"bmp", bmp_picture(16, 8), 16 * 8 * 4},  // gdk-pixbuf keeps up to four bytes a pixel
  };
  for (const Case& c : cases) {
    EXPECT_EQ(size_text(picture_size(c.bytes, c.decoded)), "16 x 8") << c.name;
    EXPECT_EQ(size_text(picture_size(c.bytes, c.decoded - 1)), "none") << c.name;
    CountedRows rows;
    EXPECT_TRUE(decode_rgb(c.bytes, rows, c.decoded)) << c.name;
    EXPECT_EQ(rows.rows, 8) << c.name;
    EXPECT_EQ(decode_rgb(c.bytes, rows, c.decoded - 1), velmo::fail(std::string(kPictureTooLarge))) << c.name;
  }
  // Headers claiming 40000 x 40000 are refused before any pixel is decoded.
  EXPECT_EQ(size_text(picture_size(png_claiming(40000, 40000))), "none");
  EXPECT_EQ(size_text(picture_size(bmp_picture(40000, 1, 40000))), "none");
}

// The BMP loader sets aside the memory its headers claim lie before the
// pixels: 18 bytes claiming a 4 GiB info header, pixels 3.6 GB in, or a
// colour table of 2^32 - 1 entries never reach it.
TEST(PictureSize, BmpHeadersLongerThanThePictureAreRefusedBeforeTheLoader) {
  const std::string file_header = std::string("BM") + std::string(12, '\0');
  const std::string claims_4_gib_header = file_header + std::string("\x00\x00\x00\xFF", 4);
  std::string claims_far_pixels = bmp_picture(6, 2);
  claims_far_pixels.replace(10, 4, std::string("\x00\x00\x00\xD7", 4));
  std::string claims_huge_colour_table = bmp_picture(6, 2);
  claims_huge_colour_table.replace(14 + 32, 4, std::string("\xFF\xFF\xFF\xFF", 4));
  for (const std::string& bytes : {claims_4_gib_header, claims_far_pixels, claims_huge_colour_table}) {
    EXPECT_EQ(decode_bmp(bytes, kMaxDecodedBytes).error, kBmpHeaderPastEnd);
    EXPECT_EQ(size_text(picture_size(bytes)), "none");
  }
  // An info header that ends exactly where the picture does is the loader's
  // to judge.
  std::string exact = bmp_picture(6, 2);
  const auto info_size = static_cast<uint32_t>(exact.size() - 14);
  for (int i = 0; i < 4; ++i) exact[14 + i] = static_cast<char>(info_size >> (8 * i));
  EXPECT_NE(decode_bmp(exact, kMaxDecodedBytes).error, kBmpHeaderPastEnd);
}

// Past the whole-decode size the container's structure decides: a cut
// picture still has no size, while damage inside the compressed data (which
// only decoding would find) no longer hides it.
TEST(PictureSize, LargePicturesAreCheckedByTheirStructure) {
  const std::string jpeg = encoded_picture(".jpg", 64, 48);
  const std::string png = encoded_picture(".png", 7, 5);
  const std::string gif = encoded_picture(".gif", 9, 4);
  const std::string webp = encoded_picture(".webp", 5, 3);
  const SizeCase cases[] = {
      {"jpeg", jpeg, "64 x 48"},
      {"png", png, "7 x 5"},
      {"gif", gif, "9 x 4"},
      {"webp", webp, "5 x 3"},
      {"cut jpeg", jpeg.substr(0, jpeg.size() / 2), "none"},
      {"jpeg without its end marker", jpeg.substr(0, jpeg.size() - 2), "none"},
      {"cut png", png.substr(0, png.size() - 20), "none"},
      {"png without IEND", png.substr(0, png.size() - 12), "none"},
      {"cut gif", gif.substr(0, gif.size() - 1), "none"},
      {"cut webp", webp.substr(0, webp.size() - 4), "none"},
      {"damaged jpeg", std::string(jpeg).replace(jpeg.size() / 2, 40, 40, '\x11'), "64 x 48"},
  };
  for (const SizeCase& c : cases) EXPECT_EQ(size_text(picture_size(c.bytes, kMaxDecodedBytes, 1)), c.size) << c.name;
}

}  // namespace
