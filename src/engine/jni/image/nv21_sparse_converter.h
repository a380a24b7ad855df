#pragma once

#include <cstddef>
#include <vector>

#include "image/chroma_pairs.h"
#include "image/kernels/nv21_kernels.h"

// Converts chosen camera columns of an NV21 frame's row pairs to BGR, for a network input that reads
// a large frame's rows sparsely (a 224-pixel input of a 4000-pixel row reads about one column in
// nine): the chroma pairs holding the columns are gathered side by side and converted by the
// fastest row kernel, so only they are converted, each pixel by the formulas of its own position in
// the camera row (the bytes of converting the whole frame). The frame (width x height, both even)
// must outlive this; one call at a time.
class Nv21SparseConverter {
 public:
  Nv21SparseConverter(const unsigned char* nv21, int width, int height);

  // The camera columns to convert (inside the frame; any order, repeats allowed). Afterwards
  // column i of the list is pixel index(i) of each converted row.
  void select(const std::ptrdiff_t* columns, int count);
  int index(int i) const { return pairs_.index(i); }
  // Pixels of a converted row; out0 and out1 of operator() need room for 3 * capacity() bytes.
  int capacity() const { return capacity_; }

  // The selected columns of the row pair (row, row + 1), row even.
  void operator()(std::ptrdiff_t row, unsigned char* out0, unsigned char* out1);
  // The selected columns of one camera row (even or odd), for a reader that needs only that row of
  // its pair.
  void operator()(std::ptrdiff_t row, unsigned char* out);

 private:
  const unsigned char* luma_;
  const unsigned char* chroma_;
  std::ptrdiff_t width_;
  int single_end_;  // columns below it take the single-precision formulas
  kav_arm_neon::detail::Nv21RowPairFn single_rows_;
  kav_arm_neon::detail::Nv21RowFn single_row_;
  ChromaPairs pairs_;
  std::size_t single_pairs_ = 0;  // how many of them lie in the single-precision range
  int capacity_ = 0;
  // The gathered luma rows and chroma row, whole blocks of 16 for the kernel.
  std::vector<unsigned char> y0_, y1_, vu_;

  // The luma rows y0 and (unless null) y1 with their chroma row vu into out0 and out1.
  void convert(const unsigned char* y0, const unsigned char* y1, const unsigned char* vu, unsigned char* out0,
               unsigned char* out1);
};
