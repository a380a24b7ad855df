#include <cstddef>
#include <cstdint>
#include <cstring>

#include "image/kernels/bgr_mirror_kernels.h"

namespace kav_kernels {

// 4-byte moves for all but the last pixel (each spills one byte into the next destination pixel,
// which is written right after).
void mirror_pixels_scalar(const unsigned char* src, unsigned char* dst, int n) {
  if (n <= 0) return;  // an empty row may come with null pointers
  const unsigned char* s = src + 3 * static_cast<std::ptrdiff_t>(n - 1);
  for (int i = 0; i + 1 < n; ++i, s -= 3, dst += 3) {
    std::uint32_t v;
    std::memcpy(&v, s - 1, 4);  // the pixel and the byte before it, which is still inside src
    v >>= 8;
    std::memcpy(dst, &v, 4);
  }
  std::memcpy(dst, s, 3);
}

}  // namespace kav_kernels
