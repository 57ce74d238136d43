/*
 * Shrinks an RGB picture by weighted sums in two passes. The constructor works out for each source
 * column and row which target lines it touches and with what weight. Each added row is first
 * reduced across into one line buffer, then spread down over one or two target rows. The weights
 * reaching a target pixel add up to 1, so the sums need only rounding at the end.
 */
#include "tagedit/area_reduce.hpp"

#include <algorithm>
#include <cmath>

namespace velmo::tagedit {

std::vector<AreaReduce::Span> AreaReduce::spans(int source, int target) {
  // Source line i covers [i, i + 1); target line j covers [j * scale, (j + 1) * scale).
  // Since scale >= 1, a source line touches at most two target lines.
  const double scale = double(source) / target;
  std::vector<Span> out(static_cast<size_t>(source));
  for (int i = 0; i < source; ++i) {
    const int first = std::min(int(i / scale), target - 1);
    const double inside = std::min(1.0, (first + 1) * scale - i);
    const bool spills = inside < 1.0 && first + 1 < target;
    out[size_t(i)] = {first, inside / scale, spills ? (1.0 - inside) / scale : 0.0};
  }
  return out;
}

AreaReduce::AreaReduce(int source_width, int source_height, int target_width, int target_height)
    : target_width_(target_width),
      columns_(spans(source_width, target_width)),
      rows_(spans(source_height, target_height)),
      line_(size_t(target_width) * 3),
      sums_(size_t(target_width) * target_height * 3) {}

void AreaReduce::add_row(const uint8_t* rgb) {
  // Rows beyond the declared height are ignored, which keeps the index inside rows_.
  if (next_row_ >= int(rows_.size())) return;
  std::ranges::fill(line_, 0.0);
  for (size_t x = 0; x < columns_.size(); ++x) {
    const Span& c = columns_[x];
    for (int k = 0; k < 3; ++k) {
      const double v = rgb[x * 3 + k];
      line_[size_t(c.first) * 3 + k] += v * c.share;
      if (c.rest > 0) line_[size_t(c.first + 1) * 3 + k] += v * c.rest;
    }
  }
  const Span& r = rows_[size_t(next_row_++)];
  const size_t width = size_t(target_width_) * 3;
  double* first = &sums_[size_t(r.first) * width];
  for (size_t i = 0; i < width; ++i) first[i] += line_[i] * r.share;
  if (r.rest > 0) {
    double* next = first + width;
    for (size_t i = 0; i < width; ++i) next[i] += line_[i] * r.rest;
  }
}

std::vector<uint8_t> AreaReduce::take() const {
  std::vector<uint8_t> out(sums_.size());
  for (size_t i = 0; i < sums_.size(); ++i) out[i] = uint8_t(std::clamp(std::lround(sums_[i]), 0L, 255L));
  return out;
}

}  // namespace velmo::tagedit
