#pragma once
// Reduces an 8-bit RGB picture by area averaging: each target pixel is the
// mean of the source area it covers, source pixels cut by the area's edges
// counting by the part inside it. No sharpening, no enlargement.
#include <cstdint>
#include <vector>

namespace velmo::tagedit {

class AreaReduce {
 public:
  // 1 <= target sizes <= source sizes.
  AreaReduce(int source_width, int source_height, int target_width, int target_height);

  // The source rows, top to bottom, each source_width * 3 bytes.
  void add_row(const uint8_t* rgb);

  // The target pixels, row after row, once every source row was added.
  std::vector<uint8_t> take() const;

 private:
  // Where one source line (row or column) falls among the target lines: the
  // first it touches with its share, and the next with the rest.
  struct Span {
    int first;
    double share;
    double rest;
  };
  static std::vector<Span> spans(int source, int target);

  int target_width_;
  std::vector<Span> columns_;
  std::vector<Span> rows_;
  int next_row_ = 0;
  std::vector<double> line_;  // the current source row, reduced across
  std::vector<double> sums_;  // target pixels, weighted means in the making
};

}  // namespace velmo::tagedit
