#include <cstdint>
#include <cstring>

#include "image/kernels/pixel_transpose_kernels.h"

namespace kav_kernels {
namespace {

// Copies n pixels, read step bytes apart from s, to consecutive pixels from d. Each but the last is
// moved as 4 bytes (one byte past the pixel is read, and written before the next pixel overwrites
// it), which halves the moves per pixel.
void copy_pixels(const unsigned char* s, std::ptrdiff_t step, unsigned char* d, int n) {
  for (int i = 0; i + 1 < n; ++i, s += step, d += 3) {
    std::uint32_t v;
    std::memcpy(&v, s, 4);
    std::memcpy(d, &v, 4);
  }
  if (n > 0) std::memcpy(d, s, 3);
}

}  // namespace

void transpose_pixels_scalar(const unsigned char* src, std::ptrdiff_t src_step, unsigned char* dst,
                             std::ptrdiff_t dst_step, int rows, int cols) {
  for (int k = 0; k < cols; ++k)
    copy_pixels(src + 3 * static_cast<std::ptrdiff_t>(k), src_step, dst + k * dst_step, rows);
}

}  // namespace kav_kernels
