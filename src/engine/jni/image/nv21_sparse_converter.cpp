/*
 * Converts a chosen set of NV21 columns, packed side by side. select finds the chroma pairs,
 * splits them at single_end_ and sizes the working rows, so it comes before any conversion.
 * convert then gathers the pairs below the split for the block kernel and computes the others
 * pixel by pixel from the frame. Both parts write into one output row in pair order.
 */
#include "image/nv21_sparse_converter.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int kBlock = 16;

}  // namespace

Nv21SparseConverter::Nv21SparseConverter(const unsigned char* nv21, int width, int height)
    : luma_(nv21),
      chroma_(nv21 + static_cast<std::ptrdiff_t>(width) * height),
      width_(width),
      single_end_(kav_arm_neon::detail::nv21_single_precision_end(width)),
      single_rows_(kav_arm_neon::detail::nv21_fastest_path().single_rows),
      single_row_(kav_arm_neon::detail::nv21_fastest_path().single_row) {}

void Nv21SparseConverter::select(const std::ptrdiff_t* columns, int count) {
  pairs_.select(columns, count);
  // The binary search needs the pairs in ascending order; convert then treats the first
  // single_pairs_ of them as single precision and the others as double.
  const std::vector<std::ptrdiff_t>& pairs = pairs_.pairs();
  // The single-precision range is whole blocks from column 0, so a pair lies wholly inside or out.
  single_pairs_ = static_cast<std::size_t>(std::lower_bound(pairs.begin(), pairs.end(), single_end_) - pairs.begin());
  const int single = static_cast<int>(2 * single_pairs_);
  // The kernel gets whole blocks, so the output may need more room than the pairs fill. Five
  // single-precision pairs and two others make 14 pixels, but blocks is 16 and so is capacity_.
  const int blocks = (single + kBlock - 1) / kBlock * kBlock;
  capacity_ = std::max(blocks, static_cast<int>(2 * pairs.size()));
  // The padding past the gathered pairs is converted too and never read; zeros keep it defined.
  for (std::vector<unsigned char>* v : {&y0_, &y1_, &vu_}) v->assign(static_cast<std::size_t>(blocks), 0);
}

void Nv21SparseConverter::operator()(std::ptrdiff_t row, unsigned char* out0, unsigned char* out1) {
  const unsigned char* y0 = luma_ + row * width_;
  convert(y0, y0 + width_, chroma_ + (row / 2) * width_, out0, out1);
}

void Nv21SparseConverter::operator()(std::ptrdiff_t row, unsigned char* out) {
  convert(luma_ + row * width_, nullptr, chroma_ + (row / 2) * width_, out, nullptr);
}

void Nv21SparseConverter::convert(const unsigned char* y0, const unsigned char* y1, const unsigned char* vu,
                                  unsigned char* out0, unsigned char* out1) {
  const bool both = y1 != nullptr;
  unsigned char* g0 = y0_.data();
  unsigned char* g1 = y1_.data();
  unsigned char* gc = vu_.data();
  pairs_.gather(single_pairs_, y0, y1, vu, g0, g1, gc);
  // Empty when no selected pair lies in the single-precision range, which leaves everything to the
  // loop below.
  if (!y0_.empty()) {
    const int n = static_cast<int>(y0_.size());
    if (both) {
      single_rows_(g0, g1, gc, out0, out1, 0, n);
    } else {
      single_row_(g0, gc, out0, 0, n);
    }
  }
  const std::vector<std::ptrdiff_t>& pairs = pairs_.pairs();
  // Must follow the kernel, whose padding output can cover these places: with five
  // single-precision pairs it writes pixels 0 to 15, and pair 5 then overwrites pixels 10 and 11.
  for (std::size_t k = single_pairs_; k < pairs.size(); ++k) {
    const std::ptrdiff_t x = pairs[k];
    const double v = static_cast<double>(vu[x]) + (-128.0);
    const double u = static_cast<double>(vu[x + 1]) + (-128.0);
    for (std::ptrdiff_t j = 0; j < 2; ++j) {
      const std::ptrdiff_t o = 3 * static_cast<std::ptrdiff_t>(2 * k + j);
      kav_arm_neon::detail::nv21_double_pixel(y0[x + j], v, u, out0 + o);
      if (both) kav_arm_neon::detail::nv21_double_pixel(y1[x + j], v, u, out1 + o);
    }
  }
}
