#pragma once

#include <cstddef>
#include <vector>

#include "image/nv12_span_converter.h"
#include "image/nv21_span_converter.h"

// The converted 4:2:0 (NV21 or NV12) row pairs of one frame's crop, kept while the frame's network
// inputs are made: those inputs read many of the same camera rows, each converted once. A pair
// holds the camera columns of the crop; what an input asks for beyond what a pair holds is
// converted then (NV21 row by row where an input reads only one row of the pair). The storage
// serves frame after frame, so once a crop size has been seen a frame allocates nothing
// frame-sized. One frame, of one layout, at a time.
class PairCache {
 public:
  // The rows of a pair a reader needs.
  enum Rows : unsigned { kFirst = 1, kSecond = 2, kBoth = 3 };

  // A new frame: pairs first_pair .. first_pair + pair_count - 1 (pair p is camera rows 2p, 2p + 1)
  // over the camera columns first_column .. first_column + span - 1; nothing converted yet.
  void start(std::ptrdiff_t first_pair, int pair_count, std::ptrdiff_t first_column, int span);

  // The pair holding camera row even_row (even), its rows of rows converted at least over the camera
  // columns [from, to) (inside the frame's columns), by convert: its first row at first_column, its
  // second 3 * span bytes further.
  const unsigned char* pair(std::ptrdiff_t even_row, Rows rows, std::ptrdiff_t from, std::ptrdiff_t to,
                            const Nv21SpanConverter& convert);
  // The same for an NV12 frame, whose kernels convert both rows of a pair for the price of one: a
  // reader of one row gets (and the cache keeps) both.
  const unsigned char* pair(std::ptrdiff_t even_row, std::ptrdiff_t from, std::ptrdiff_t to,
                            const Nv12SpanConverter& convert);

  std::ptrdiff_t first_column() const { return first_column_; }
  int span() const { return span_; }

 private:
  std::vector<unsigned char> pixels_;
  std::vector<std::ptrdiff_t> from_;  // converted columns [from_, to_) of each row
  std::vector<std::ptrdiff_t> to_;
  std::ptrdiff_t first_pair_ = 0;
  std::ptrdiff_t first_column_ = 0;
  int span_ = 0;

  // The index of the first row of the pair holding even_row, and where camera column `column` of
  // the row of that index lies.
  std::size_t first_row(std::ptrdiff_t even_row) const;
  unsigned char* at(std::size_t row, std::ptrdiff_t column);
  // Both rows of the pair whose first row has index first, holding the same columns, widened to
  // [from, to) by convert (a pair converter).
  template <typename PairConverter>
  void widen_both(std::size_t first, std::ptrdiff_t even_row, std::ptrdiff_t from, std::ptrdiff_t to,
                  const PairConverter& convert);
};
