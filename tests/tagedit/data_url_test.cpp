/*
 * Checks the MIME type guessed from a picture's first bytes, the base64 text, and the data URL
 * that joins the two.
 */
#include "tagedit/data_url.hpp"

#include <gtest/gtest.h>

using namespace velmo::tagedit;
using namespace std::string_literals;

namespace {

TEST(DataUrl, MimeTypeComesFromTheLeadingBytes) {
  struct Case {
    std::string bytes;
    const char* mime;
  };
  // Whatever is not recognised counts as JPEG, even empty data. WebP needs a thirteenth byte,
  // hence the extra "V".
  const Case cases[] = {
      {"\x89PNG", "image/png"},
      {"\x89PN", "image/jpeg"},  // under 4 bytes
      {"GIF8", "image/gif"},
      {"GIF9a", "image/jpeg"},
      {"RIFF\0\0\0\0WEBPV"s, "image/webp"},
      {"RIFF\0\0\0\0WEBP"s, "image/jpeg"},  // 12 bytes are not enough
      {"BM\x36\0\0\0"s, "image/jpeg"},      // BMP too
      {"", "image/jpeg"},
  };
  for (const Case& c : cases) EXPECT_EQ(picture_mime_type(c.bytes), c.mime) << c.bytes;
}

TEST(DataUrl, Base64IsStandardAndPadded) {
  struct Case {
    std::string bytes;
    const char* text;
  };
  // The lengths run from 0 to 6 to cover each padding: one byte over a multiple of three gives
  // "==", two give "=". The zero bytes must be encoded, not end the input.
  const Case cases[] = {
      {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},     {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
      {"\xFB\xFF\xBF", "+/+/"},  // the two last letters of the standard alphabet
      {"\0\0"s, "AAA="},
  };
  for (const Case& c : cases) EXPECT_EQ(base64(c.bytes), c.text) << c.text;
  EXPECT_EQ(picture_data_url(""), "data:image/jpeg;base64,");
  EXPECT_EQ(picture_data_url("GIF89a"), "data:image/gif;base64,R0lGODlh");
}

}  // namespace
