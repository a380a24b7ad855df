/*
 * Converts a column span of one or two NV21 rows, giving each pixel the arithmetic of its camera
 * column. Both call operators lead to convert, where a null y1 means a single row. convert splits
 * the span at single_end_, using block kernels below it and double-precision rows from it on.
 * Pieces that don't fit a kernel exactly pass through scratch_, which calls share even though they
 * are const.
 */
#include "image/nv21_span_converter.h"

#include <algorithm>
#include <cstring>

Nv21SpanConverter::Nv21SpanConverter(const unsigned char* nv21, int width, int height)
    : luma_(nv21),
      chroma_(nv21 + static_cast<std::ptrdiff_t>(width) * height),
      width_(width),
      single_end_(kav_arm_neon::detail::nv21_single_precision_end(width)),
      single_rows_(kav_arm_neon::detail::nv21_fastest_path().single_rows),
      single_row_(kav_arm_neon::detail::nv21_fastest_path().single_row),
      scratch_() {}

void Nv21SpanConverter::operator()(std::ptrdiff_t row, int c0, int c1, unsigned char* out0, unsigned char* out1) const {
  const unsigned char* y0 = luma_ + row * width_;
  convert(y0, y0 + width_, chroma_ + (row / 2) * width_, c0, c1, out0, out1);
}

void Nv21SpanConverter::operator()(std::ptrdiff_t row, int c0, int c1, unsigned char* out) const {
  // The division rounds down, so rows 6 and 7 both read chroma row 3.
  convert(luma_ + row * width_, nullptr, chroma_ + (row / 2) * width_, c0, c1, out, nullptr);
}

void Nv21SpanConverter::convert(const unsigned char* y0, const unsigned char* y1, const unsigned char* vu, int c0,
                                int c1, unsigned char* out0, unsigned char* out1) const {
  unsigned char* s0 = scratch_.data();
  unsigned char* s1 = s0 + 3 * static_cast<std::ptrdiff_t>(kScratchPixels);
  // Columns [b, b + n) of the single-precision range, or of the double-precision one, into d0
  // (and d1), which hold column b first.
  auto single = [&](int b, int n, unsigned char* d0, unsigned char* d1) {
    if (y1 != nullptr) {
      single_rows_(y0 + b, y1 + b, vu + b, d0, d1, 0, n);
    } else {
      single_row_(y0 + b, vu + b, d0, 0, n);
    }
  };
  auto double_precision = [&](int b, int n, unsigned char* d0, unsigned char* d1) {
    kav_arm_neon::detail::nv21_double_row(y0 + b, vu + b, d0, 0, n);
    if (y1 != nullptr) kav_arm_neon::detail::nv21_double_row(y1 + b, vu + b, d1, 0, n);
  };
  auto put = [&](int from, int to, int origin) {
    // Columns [from, to) from scratch, which holds column origin first.
    const std::size_t n = 3 * static_cast<std::size_t>(to - from);
    std::memcpy(out0 + 3 * static_cast<std::ptrdiff_t>(from - c0), s0 + 3 * static_cast<std::ptrdiff_t>(from - origin),
                n);
    if (y1 != nullptr) {
      std::memcpy(out1 + 3 * static_cast<std::ptrdiff_t>(from - c0),
                  s1 + 3 * static_cast<std::ptrdiff_t>(from - origin), n);
    }
  };

  const int single_stop = std::min(c1, single_end_);
  // Chroma bytes come in pairs starting at even columns, so an odd c0 starts one column early; put
  // later drops the extra pixel.
  int p = c0 & ~1;
  while (p < single_stop) {
    // Whole blocks go straight to the output and may start at any even column. With p = 4 and
    // single_stop = 40, n is 32 and columns 36 to 39 are left for scratch.
    if (p >= c0 && p + kBlock <= single_stop) {
      const int n = (single_stop - p) / kBlock * kBlock;
      const std::ptrdiff_t o = 3 * static_cast<std::ptrdiff_t>(p - c0);
      single(p, n, out0 + o, y1 != nullptr ? out1 + o : nullptr);
      p += n;
      continue;
    }
    // A block inside the single-precision range (which is whole blocks of 16 from column 0).
    const int b = std::min(p, single_end_ - kBlock);
    // The block is moved left when it would cross single_end_. With p = 36, single_stop = 40 and
    // single_end_ = 48, b is 32 and only columns 36 to 39 are copied out.
    single(b, kBlock, s0, s1);
    const int stop = std::min(b + kBlock, single_stop);
    put(std::max(p, c0), stop, b);
    // stop is odd only when it equals an odd c1, which ends the loop, so p is even on every pass.
    p = stop;
  }
  const int double_start = std::max(c0, single_end_);
  if (double_start < c1) {
    const int b = double_start & ~1;
    // Rounding c1 up stays inside the row because the frame's width is even.
    const int e = (c1 + 1) & ~1;
    if (b == double_start && e == c1) {
      const std::ptrdiff_t o = 3 * static_cast<std::ptrdiff_t>(b - c0);
      double_precision(b, e - b, out0 + o, y1 != nullptr ? out1 + o : nullptr);
    } else {
      double_precision(b, e - b, s0, s1);
      put(double_start, c1, b);
    }
  }
}
