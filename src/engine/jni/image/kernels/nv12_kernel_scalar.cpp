/*
 * Converts two luma rows and the interleaved U, V row they share to packed B, G, R in fixed point,
 * one 2 x 2 pixel block per step; the AVX2 and NEON kernels pass it runs shorter than their block.
 */
#include <algorithm>
#include <cstddef>

#include "image/kernels/nv12_kernels.h"

namespace kav_kernels {
namespace {

unsigned char clamp_shifted(int sum) {
  // Arithmetic shift: a negative sum floors, as the reference's does.
  return static_cast<unsigned char>(std::clamp(sum >> kNv12Shift, 0, 255));
}

void put_pixel(unsigned char luma, int r, int g, int b, unsigned char* bgr) {
  // Luma of 16 or less gives 0, leaving the chroma term alone.
  const int y = std::max(0, static_cast<int>(luma) - 16) * kNv12Y;
  bgr[0] = clamp_shifted(y + b);
  bgr[1] = clamp_shifted(y + g);
  bgr[2] = clamp_shifted(y + r);
}

}  // namespace

void nv12_rows_scalar(const unsigned char* y0, const unsigned char* y1, const unsigned char* uv, unsigned char* d0,
                      unsigned char* d1, int begin, int end) {
  // uv is indexed by column, so begin must be even for uv[c] to be U; an odd end would also write
  // column end.
  for (int c = begin; c < end; c += 2) {
    // The chroma of a pair serves its four pixels.
    const int u = static_cast<int>(uv[c]) - 128;
    const int v = static_cast<int>(uv[c + 1]) - 128;
    // The rounding half enters here once per channel, so put_pixel adds only luma before the
    // shift.
    const int r = kNv12Half + kNv12VR * v;
    const int g = kNv12Half + kNv12VG * v + kNv12UG * u;
    const int b = kNv12Half + kNv12UB * u;
    const std::ptrdiff_t o = 3 * static_cast<std::ptrdiff_t>(c);
    put_pixel(y0[c], r, g, b, d0 + o);
    put_pixel(y0[c + 1], r, g, b, d0 + o + 3);
    put_pixel(y1[c], r, g, b, d1 + o);
    put_pixel(y1[c + 1], r, g, b, d1 + o + 3);
  }
}

}  // namespace kav_kernels
