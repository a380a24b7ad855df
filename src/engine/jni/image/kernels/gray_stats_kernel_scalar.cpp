/*
 * Counts bright pixels and sums grays one pixel at a time; the NEON kernel also finishes its last
 * n % 16 pixels here.
 */
#include "image/image_utils.h"
#include "image/kernels/gray_stats_kernels.h"

namespace kav_kernels {

GrayStats gray_stats_scalar(const unsigned char* bgr, int n) {
  GrayStats stats{0, 0};
  for (int i = 0; i < n; ++i, bgr += 3) {
    const std::uint32_t gray = gray_of_bgr(bgr[0], bgr[1], bgr[2]);
    stats.bright += gray > kDarkGrayMax ? 1 : 0;
    stats.sum += gray;
  }
  return stats;
}

}  // namespace kav_kernels
