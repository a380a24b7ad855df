#pragma once

#include <array>
#include <cstddef>

#include "image/kernels/nv21_kernels.h"

// Converts spans of an NV21 frame's row pairs to BGR by the fastest row kernels, each column by
// the formulas of its own position in the camera row (so any span gives the bytes of converting
// the whole frame). The frame (width x height, both even) must outlive this; one call at a time.
class Nv21SpanConverter {
 public:
  Nv21SpanConverter(const unsigned char* nv21, int width, int height);

  // The row pair (row, row + 1), row even, over the camera columns [c0, c1) into out0 and out1,
  // which hold column c0 at their first pixel.
  void operator()(std::ptrdiff_t row, int c0, int c1, unsigned char* out0, unsigned char* out1) const;
  // One camera row (even or odd) over [c0, c1) into out: the bytes it has in its pair's conversion,
  // at half the work when a reader needs only that row of the pair.
  void operator()(std::ptrdiff_t row, int c0, int c1, unsigned char* out) const;

 private:
  // Rows of 16 pixels (or fewer, down to 2) of the single-precision range converted into scratch,
  // for the ends of a span that do not start on an even column or do not fill 16 columns; the
  // double-precision tail is under 16 + 2 pixels.
  static constexpr int kBlock = 16;
  static constexpr int kScratchPixels = kBlock + 2;

  const unsigned char* luma_;
  const unsigned char* chroma_;
  std::ptrdiff_t width_;
  int single_end_;  // columns below it take the single-precision formulas
  kav_arm_neon::detail::Nv21RowPairFn single_rows_;
  kav_arm_neon::detail::Nv21RowFn single_row_;
  mutable std::array<unsigned char, 2 * 3 * kScratchPixels> scratch_;

  // The luma rows y0 and (unless null) y1 over [c0, c1) into out0 and out1.
  void convert(const unsigned char* y0, const unsigned char* y1, const unsigned char* vu, int c0, int c1,
               unsigned char* out0, unsigned char* out1) const;
};
