/*
 * Converts frames holding a full luma plane followed by V,U byte pairs, each pair shared by a 2 x
 * 2 block of pixels, into packed BGR. The frame loop takes two luma rows with their one chroma row
 * and splits the columns: a leading multiple of 16 goes to the row-pair kernel passed in, the rest
 * to the double-precision formulas here. The scalar single-precision rows can serve as that
 * kernel. No state is kept between calls.
 */
#include <cstddef>

#include "image/kernels/nv21_kernels.h"

// The bytes are defined by separately rounded multiplies and adds; the build turns contraction off
// everywhere, and this keeps it off for a compiler that is handed other flags.
#if defined(__clang__)
#pragma STDC FP_CONTRACT OFF
#endif

namespace kav_arm_neon {
namespace detail {
namespace {

// Fractions are already cut toward zero by the callers' casts, so -0.9 arrives as 0 and 254.9 as
// 254.
unsigned char to_byte(int value) {
  if (value >= 255) return 255;
  if (value < 0) return 0;
  return static_cast<unsigned char>(value);
}

}  // namespace

// With Y 100, V 128 and U 255, v is 0 and u is 127, so b is about 325 and clamps to 255, g is
// about 56.3 and r is 100: the bytes are 255, 56, 100.
void nv21_single_pixel(unsigned char Y, unsigned char V, unsigned char U, unsigned char* bgr) {
  const float v = static_cast<float>(V) + (-128.0f);
  const float u = static_cast<float>(U) + (-128.0f);
  const float y = static_cast<float>(Y);
  const float r = v * 1.403f + y;
  // Each add rounds, so the order is part of the result; the SSE4.1 float form adds in the same
  // order.
  const float g = (u * -0.344f + y) + v * -0.714f;
  const float b = u * 1.773f + y;
  // The values stay within about -230 .. 481, so the conversion to int is defined.
  bgr[0] = to_byte(static_cast<int>(b));
  bgr[1] = to_byte(static_cast<int>(g));
  bgr[2] = to_byte(static_cast<int>(r));
}

void nv21_double_pixel(unsigned char Y, double v, double u, unsigned char* bgr) {
  // The single-precision constants widened, not the decimal values.
  const double k_r = static_cast<double>(1.403f);
  const double k_gv = static_cast<double>(0.714f);
  const double k_gu = static_cast<double>(0.344f);
  const double k_b = static_cast<double>(1.773f);
  const double y = static_cast<double>(Y);
  const double r = v * k_r + y;
  // V is taken off before U here, the reverse of the single-precision order.
  const double g = (y - v * k_gv) - u * k_gu;
  const double b = u * k_b + y;
  bgr[0] = to_byte(static_cast<int>(b));
  bgr[1] = to_byte(static_cast<int>(g));
  bgr[2] = to_byte(static_cast<int>(r));
}

// Width 30 gives 16, leaving columns 16 to 29 to the double formulas; width 14 gives 0.
int nv21_single_precision_end(int width) { return width >= 16 ? width - width % 16 : 0; }

void nv21_single_row_scalar(const unsigned char* y, const unsigned char* vu, unsigned char* d, int begin, int end) {
  for (int c = begin; c < end; ++c) {
    // Columns 6 and 7 both read V at vu[6] and U at vu[7].
    const int pair = c & ~1;
    nv21_single_pixel(y[c], vu[pair], vu[pair + 1], d + 3 * static_cast<std::ptrdiff_t>(c));
  }
}

void nv21_single_rows_scalar(const unsigned char* y0, const unsigned char* y1, const unsigned char* vu,
                             unsigned char* d0, unsigned char* d1, int begin, int end) {
  nv21_single_row_scalar(y0, vu, d0, begin, end);
  nv21_single_row_scalar(y1, vu, d1, begin, end);
}

void nv21_double_row(const unsigned char* y, const unsigned char* vu, unsigned char* d, int begin, int end) {
  // Each step writes two pixels, so an odd end would run one pixel over, and an odd begin would
  // swap V and U.
  for (int c = begin; c < end; c += 2) {
    const double v = static_cast<double>(vu[c]) + (-128.0);
    const double u = static_cast<double>(vu[c + 1]) + (-128.0);
    const std::ptrdiff_t o = 3 * static_cast<std::ptrdiff_t>(c);
    nv21_double_pixel(y[c], v, u, d + o);
    nv21_double_pixel(y[c + 1], v, u, d + o + 3);
  }
}

void nv21_double_rows(const unsigned char* y0, const unsigned char* y1, const unsigned char* vu, unsigned char* d0,
                      unsigned char* d1, int begin, int end) {
  nv21_double_row(y0, vu, d0, begin, end);
  nv21_double_row(y1, vu, d1, begin, end);
}

void nv21_convert_frame(const unsigned char* src, unsigned char* dst, int width, int height,
                        Nv21RowPairFn single_rows) {
  const std::ptrdiff_t w = width;
  const std::ptrdiff_t h = height;
  const int single_end = nv21_single_precision_end(width);
  const unsigned char* chroma = src + w * h;
  for (std::ptrdiff_t row = 0; row + 1 < h; row += 2) {
    const unsigned char* y0 = src + row * w;
    const unsigned char* y1 = y0 + w;
    // Luma rows 4 and 5 share chroma row 2.
    const unsigned char* vu = chroma + (row / 2) * w;
    unsigned char* d0 = dst + row * w * 3;
    unsigned char* d1 = d0 + w * 3;
    if (single_end > 0) single_rows(y0, y1, vu, d0, d1, 0, single_end);
    nv21_double_rows(y0, y1, vu, d0, d1, single_end, width);
  }
}

}  // namespace detail
}  // namespace kav_arm_neon
