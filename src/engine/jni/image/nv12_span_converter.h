#pragma once

#include <cstddef>
#include <vector>

#include "image/chroma_pairs.h"
#include "image/kernels/nv12_kernels.h"

// Converts an NV12 frame's row pairs to BGR by the fastest row kernel, straight from the frame's
// rows: each pixel depends on its luma and its chroma pair alone, so any part of a row pair gives
// the bytes of converting the whole frame. Two forms: a span of columns, or chosen columns (for a
// network input that reads a large frame's rows sparsely: the chroma pairs holding them are
// gathered side by side and only they are converted). The frame (width x height, both even) must
// outlive this; one call at a time.
class Nv12SpanConverter {
 public:
  Nv12SpanConverter(const unsigned char* nv12, int width, int height);

  // The row pair (row, row + 1), row even, over the camera columns [c0, c1) into out0 and out1,
  // which hold column c0 at their first pixel.
  void operator()(std::ptrdiff_t row, int c0, int c1, unsigned char* out0, unsigned char* out1) const;

  // The camera columns the other form converts (inside the frame; any order, repeats allowed).
  // Afterwards column i of the list is pixel index(i) of each converted row.
  void select(const std::ptrdiff_t* columns, int count);
  int index(int i) const { return pairs_.index(i); }
  // Pixels of a converted row; out0 and out1 of the selected form need room for 3 * capacity() bytes.
  int capacity() const { return static_cast<int>(2 * pairs_.pairs().size()); }

  // The selected columns of the row pair (row, row + 1), row even.
  void operator()(std::ptrdiff_t row, unsigned char* out0, unsigned char* out1);

 private:
  const unsigned char* luma_;
  const unsigned char* chroma_;
  std::ptrdiff_t width_;
  kav_kernels::Nv12RowPairFn rows_;
  // The camera pair holding an odd end of a span, converted whole.
  mutable unsigned char pair_[2][6] = {};
  ChromaPairs pairs_;
  // The selected pairs' luma rows and chroma row, side by side.
  std::vector<unsigned char> y0_, y1_, uv_;
};
