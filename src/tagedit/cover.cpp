/*
 * Turns the art text of a tag edit into a JPEG cover. The text's prefix selects a file or pasted
 * base64, and the bytes from either are decoded row by row into a sink that shrinks them on the
 * way, so a large picture is never held here at full size in RGB. The fitted pixels are then
 * encoded.
 */
#include "tagedit/cover.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "tagedit/area_reduce.hpp"
#include "tagedit/cover_source.hpp"
#include "tagedit/jpeg_encode.hpp"
#include "tagedit/picture_rgb.hpp"
#include "util/page_path.hpp"

namespace velmo::tagedit {

namespace {

// Takes the decoded rows straight into the reduction, or keeps them as they
// are when the picture already fits.
class FittedRows final : public RgbRows {
 public:
  // Has to run before the first row, as it fixes the size and decides whether rows go through the
  // reduction or are kept unchanged.
  void begin(int width, int height) override {
    size_ = fitted_size(width, height);
    if (size_.width != width || size_.height != height)
      reduce_ = std::make_unique<AreaReduce>(width, height, size_.width, size_.height);
    else
      pixels_.reserve(size_t(width) * height * 3);
  }
  void row(const uint8_t* rgb) override {
    if (reduce_) reduce_->add_row(rgb);
    else pixels_.insert(pixels_.end(), rgb, rgb + size_t(size_.width) * 3);
  }
  CoverSize size() const { return size_; }
  // Callable only on an rvalue, because unreduced pixels are moved out and the object is spent
  // afterwards.
  std::vector<uint8_t> pixels() && { return reduce_ ? reduce_->take() : std::move(pixels_); }

 private:
  CoverSize size_{0, 0};
  std::unique_ptr<AreaReduce> reduce_;
  std::vector<uint8_t> pixels_;
};

}  // namespace

CoverSize fitted_size(int width, int height) {
  if (width <= kCoverMaxSide && height <= kCoverMaxSide) return {width, height};
  const double r = std::min(double(kCoverMaxSide) / width, double(kCoverMaxSide) / height);
  // 3000 x 2000 has r = 0.333 and becomes 1000 x 667. For 5000 x 2, r is 0.2 and the height 0.4
  // rounds to 0, so the minimum of 1 keeps the picture from vanishing.
  const auto side = [r](int n) { return int(std::max(1L, std::lround(n * r))); };
  return {side(width), side(height)};
}

Result<Cover> cover_from_picture(std::string_view bytes) {
  FittedRows rows;
  if (auto decoded = decode_rgb(bytes, rows); !decoded)
    return fail(fmt::format("not a picture I can read ({})", decoded.error()));
  const CoverSize size = rows.size();
  auto jpeg = encode_jpeg(std::move(rows).pixels(), size.width, size.height, kCoverQuality);
  if (!jpeg) return std::unexpected(jpeg.error());
  return Cover{std::move(*jpeg), size.width, size.height};
}

Result<std::optional<Cover>> prepare_cover(std::string_view art) {
  std::string bytes;
  if (art.starts_with("file:")) {
    // The path came back from the picture dialog through the page.
    if (auto checked = check_page_path(art.substr(5)); !checked)
      return fail(fmt::format("could not read the picture ({})", checked.error()));
    auto read = read_picture_file(std::string(art.substr(5)), kMaxDecodedBytes);
    if (!read) return fail(fmt::format("could not read the picture ({})", read.error()));
    bytes = std::move(*read);
  } else if (art.starts_with("b64:")) {
    auto decoded = decode_base64_lenient(art.substr(4));
    if (!decoded) return std::unexpected(decoded.error());
    bytes = std::move(*decoded);
  } else {
    // No prefix matched, which is a success without a cover, distinct from the failures above.
    return std::nullopt;
  }
  auto cover = cover_from_picture(bytes);
  if (!cover) return std::unexpected(cover.error());
  return std::optional<Cover>(std::move(*cover));
}

}  // namespace velmo::tagedit
