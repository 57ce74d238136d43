#pragma once
// A picture as a data URL a page can show directly: its MIME type from its
// leading bytes (the type stored beside it in the tag is not trusted), and
// its bytes in padded standard base64.
#include <string>
#include <string_view>

namespace velmo::tagedit {

// "image/png" and "image/gif" from their signatures, "image/webp" for a RIFF
// container of at least 13 bytes naming WEBP, "image/jpeg" for everything
// else (BMP and every picture under 4 bytes included).
std::string_view picture_mime_type(std::string_view bytes);

// Standard alphabet, "=" padding, no line breaks.
std::string base64(std::string_view bytes);

// "data:{mime};base64,{bytes}".
std::string picture_data_url(std::string_view bytes);

}  // namespace velmo::tagedit
