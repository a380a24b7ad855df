#pragma once

#include <cstddef>
#include <vector>

#include "image/nv12_span_converter.h"
#include "image/nv21_span_converter.h"

// The converted 4:2:0 (NV21 or NV12) row pairs of one frame's crop, kept while the frame's network
// inputs are made: those inputs read many of the same camera rows, each converted once. A pair
// holds the camera columns of the crop; what an input asks for beyond what a pair holds is
// converted then. Pairs are converted and kept whole: the row kernels convert both rows of a pair
// for much less than twice one row's price, and a frame's inputs read most rows. The storage
// serves frame after frame, so once a crop size has been seen a frame allocates nothing
// frame-sized. One frame, of one layout, at a time.
class PairCache {
 public:
  // A new frame: pairs first_pair .. first_pair + pair_count - 1 (pair p is camera rows 2p, 2p + 1)
  // over the camera columns first_column .. first_column + span - 1; nothing converted yet.
  void start(std::ptrdiff_t first_pair, int pair_count, std::ptrdiff_t first_column, int span);

  // The pair holding camera row even_row (even), both rows converted at least over the camera
  // columns [from, to) (inside the frame's columns; rounded out to whole chroma pairs inside the
  // kept columns) by convert: its first row at first_column, its second 3 * span bytes further.
  const unsigned char* pair(std::ptrdiff_t even_row, std::ptrdiff_t from, std::ptrdiff_t to,
                            const Nv21SpanConverter& convert);
  const unsigned char* pair(std::ptrdiff_t even_row, std::ptrdiff_t from, std::ptrdiff_t to,
                            const Nv12SpanConverter& convert);

  std::ptrdiff_t first_column() const { return first_column_; }
  int span() const { return span_; }

 private:
  std::vector<unsigned char> pixels_;
  std::vector<std::ptrdiff_t> from_;  // converted columns [from_, to_) of each pair
  std::vector<std::ptrdiff_t> to_;
  std::ptrdiff_t first_pair_ = 0;
  std::ptrdiff_t first_column_ = 0;
  int span_ = 0;

  // Where camera column `column` of the row of index `row` (counted from the first pair's first
  // row) lies.
  unsigned char* at(std::size_t row, std::ptrdiff_t column);
  template <typename PairConverter>
  const unsigned char* widen(std::ptrdiff_t even_row, std::ptrdiff_t from, std::ptrdiff_t to,
                             const PairConverter& convert);
};
