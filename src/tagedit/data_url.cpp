/*
 * Turns picture bytes into one string for a page: the leading bytes choose the MIME type, and the
 * base64 text of all the bytes follows it.
 */
#include "tagedit/data_url.hpp"

namespace velmo::tagedit {

std::string_view picture_mime_type(std::string_view bytes) {
  if (bytes.starts_with("\x89PNG")) return "image/png";
  if (bytes.starts_with("GIF8")) return "image/gif";
  // 13 bytes, not 12: a bare 12-byte RIFF header is no WebP picture.
  if (bytes.size() >= 13 && bytes.substr(8, 4) == "WEBP") return "image/webp";
  return "image/jpeg";
}

std::string base64(std::string_view bytes) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  // Rounds up to whole groups of three before multiplying, so the padding is counted too: 4 bytes
  // give 6 / 3 * 4 = 8 characters.
  out.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    // Without the uint8_t casts a byte of 0x80 or more could sign-extend and spoil its neighbours'
    // bits. "Man" packs to 0x4D616E, whose six-bit groups 19, 22, 5, 46 spell "TWFu".
    const uint32_t n = uint32_t(uint8_t(bytes[i])) << 16 | uint32_t(uint8_t(bytes[i + 1])) << 8 | uint8_t(bytes[i + 2]);
    out += kAlphabet[n >> 18];
    out += kAlphabet[(n >> 12) & 63];
    out += kAlphabet[(n >> 6) & 63];
    out += kAlphabet[n & 63];
  }
  const size_t rest = bytes.size() - i;
  if (rest > 0) {
    // The missing bytes count as zero bits: "M" alone gives "TQ==", "Ma" gives "TWE=".
    const uint32_t n = uint32_t(uint8_t(bytes[i])) << 16 | (rest == 2 ? uint32_t(uint8_t(bytes[i + 1])) << 8 : 0);
    out += kAlphabet[n >> 18];
    out += kAlphabet[(n >> 12) & 63];
    out += rest == 2 ? kAlphabet[(n >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

std::string picture_data_url(std::string_view bytes) {
  std::string url = "data:";
  url += picture_mime_type(bytes);
  url += ";base64,";
  url += base64(bytes);
  return url;
}

}  // namespace velmo::tagedit
