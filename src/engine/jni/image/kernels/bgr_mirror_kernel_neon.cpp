#include "image/kernels/bgr_mirror_kernels.h"

#if defined(__aarch64__)

#include <arm_neon.h>

#include <cstddef>

namespace kav_kernels {

// 16 pixels a step: deinterleaved into B, G, R, each reversed, interleaved again.
void mirror_pixels_neon(const unsigned char* src, unsigned char* dst, int n) {
  int i = 0;
  for (; i + 16 <= n; i += 16) {
    const uint8x16x3_t p = vld3q_u8(src + 3 * static_cast<std::ptrdiff_t>(n - 16 - i));
    uint8x16x3_t q;
    for (int c = 0; c < 3; ++c) {
      const uint8x16_t r = vrev64q_u8(p.val[c]);
      q.val[c] = vextq_u8(r, r, 8);
    }
    vst3q_u8(dst + 3 * static_cast<std::ptrdiff_t>(i), q);
  }
  mirror_pixels_scalar(src, dst + 3 * static_cast<std::ptrdiff_t>(i), n - i);
}

}  // namespace kav_kernels

#endif
