/*
 * Converts NV12 row pairs to BGR with one row kernel, chosen when the converter is built. The span
 * form points the kernel straight at the frame's rows and sends an odd end through the two-pixel
 * buffer pair_. The selected form first packs the wanted chroma pairs side by side, so select must
 * run before it and fixes how much it writes.
 */
#include "image/nv12_span_converter.h"

#include <algorithm>
#include <cstring>

#include "image/kernels/kernel_paths.h"

namespace kav_kernels {

// nv12_fastest_path takes the last entry, so the list has to run from slowest to fastest.
std::vector<Nv12Path> nv12_paths() {
  return available_paths<Nv12Path>({
    {"scalar", nv12_rows_scalar},
#if defined(__x86_64__) || defined(__i386__)
        {"avx2", nv12_rows_avx2}, {"avx512", nv12_rows_avx512},
#endif
#if defined(__aarch64__)
        {"neon", nv12_rows_neon},
#endif
  });
}

const Nv12Path& nv12_fastest_path() {
  static const Nv12Path fastest = nv12_paths().back();
  return fastest;
}

}  // namespace kav_kernels

Nv12SpanConverter::Nv12SpanConverter(const unsigned char* nv12, int width, int height)
    : luma_(nv12),
      chroma_(nv12 + static_cast<std::ptrdiff_t>(width) * height),
      width_(width),
      rows_(kav_kernels::nv12_fastest_path().rows) {}

void Nv12SpanConverter::operator()(std::ptrdiff_t row, int c0, int c1, unsigned char* out0, unsigned char* out1) const {
  const unsigned char* y0 = luma_ + row * width_;
  const unsigned char* y1 = y0 + width_;
  // One chroma row of width_ bytes serves two luma rows: row 6 reads chroma row 3.
  const unsigned char* uv = chroma_ + (row / 2) * width_;
  // An odd end is the one pixel of its pair inside the span: the pair is converted aside.
  const auto one_pixel = [&](int column) {
    // Column 7 belongs to pair 6, so its bytes are 3 to 5 of each converted row of pair_.
    const int pair = column & ~1;
    rows_(y0 + pair, y1 + pair, uv + pair, pair_[0], pair_[1], 0, 2);
    const std::ptrdiff_t o = 3 * static_cast<std::ptrdiff_t>(column - c0);
    std::memcpy(out0 + o, pair_[0] + 3 * (column - pair), 3);
    std::memcpy(out1 + o, pair_[1] + 3 * (column - pair), 3);
  };
  int lo = c0;
  int hi = c1;
  if (lo < hi && (lo & 1) != 0) one_pixel(lo++);
  // The span is tested again because the step above may have emptied it: [3, 4) is finished there,
  // while [3, 5) still has column 4 to convert here.
  if (lo < hi && (hi & 1) != 0) one_pixel(--hi);
  if (lo < hi) {
    const std::ptrdiff_t o = 3 * static_cast<std::ptrdiff_t>(lo - c0);
    rows_(y0 + lo, y1 + lo, uv + lo, out0 + o, out1 + o, 0, hi - lo);
  }
}

void Nv12SpanConverter::select(const std::ptrdiff_t* columns, int count) {
  pairs_.select(columns, count);
  // A pair is two luma bytes in each row and two chroma bytes, so all three rows have the same
  // length.
  const std::size_t pixels = 2 * pairs_.pairs().size();
  for (std::vector<unsigned char>* v : {&y0_, &y1_, &uv_}) v->resize(pixels);
}

void Nv12SpanConverter::operator()(std::ptrdiff_t row, unsigned char* out0, unsigned char* out1) {
  const unsigned char* y0 = luma_ + row * width_;
  const unsigned char* y1 = y0 + width_;
  const unsigned char* uv = chroma_ + (row / 2) * width_;
  pairs_.gather(pairs_.pairs().size(), y0, y1, uv, y0_.data(), y1_.data(), uv_.data());
  rows_(y0_.data(), y1_.data(), uv_.data(), out0, out1, 0, capacity());
}
