#pragma once
// The new front cover of a tag edit, prepared once for every file of the
// request: read or pasted, decoded, fitted into 1000 x 1000 pixels by area
// averaging, and encoded as a JPEG at quality 90.
#include <optional>
#include <string>
#include <string_view>

#include "util/result.hpp"

namespace velmo::tagedit {

inline constexpr int kCoverMaxSide = 1000;
inline constexpr int kCoverQuality = 90;

// Stored as a front cover (picture type 3), "image/jpeg", no description.
struct Cover {
  std::string jpeg;
  int width = 0;
  int height = 0;
};

struct CoverSize {
  int width;
  int height;
};

// The size a picture is reduced to: unchanged within the limit, else scaled
// by the smaller ratio, rounded half away from zero, at least 1.
CoverSize fitted_size(int width, int height);

// What "art" asks for: a cover from "file:<path>" or "b64:<base64>", none for
// every other text (keep, remove). Fails with the one line that stops the
// whole request: "could not read the picture ({})", "picture data is
// damaged", "not a picture I can read ({})", or the encoder's text.
Result<std::optional<Cover>> prepare_cover(std::string_view art);

// The cover made from bytes already in hand.
Result<Cover> cover_from_picture(std::string_view bytes);

}  // namespace velmo::tagedit
