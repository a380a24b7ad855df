#include "image/kernels/gray_stats_kernels.h"

#if defined(__aarch64__)

#include <arm_neon.h>

#include <algorithm>
#include <cstddef>

namespace kav_kernels {
namespace {

// Each weight split into its high and low byte, so that every product is one 8 x 8-bit multiply
// into 16 bits: the high sum stays below 2^15, the low one at most 256 * 255, and gray = (high +
// (low >> 8) + 64) >> 7 (the narrowing shift's own rounding adds the 64) is the 15-bit shift of
// the whole with its rounding term 2^14 = 64 * 256.
static_assert(kGrayShift == 15, "the split below is that of a 15-bit shift");
constexpr unsigned char kHigh[3] = {kGrayWeightB >> 8, kGrayWeightG >> 8, kGrayWeightR >> 8};
constexpr unsigned char kLow[3] = {kGrayWeightB & 255, kGrayWeightG & 255, kGrayWeightR & 255};
static_assert((kHigh[0] + kHigh[1] + kHigh[2]) * 255 + 255 + 64 < 65536, "the high sum would overflow");
static_assert((kLow[0] + kLow[1] + kLow[2]) * 255 < 65536, "the low sum would overflow");

// Steps of 16 pixels between moves of the narrow sums into 64 bits: a lane of the byte counts
// takes at most one a step, a lane of the 16-bit sums two values of at most 255.
constexpr int kSteps = 128;
static_assert(kSteps <= 255 && kSteps * 2 * 255 < 65536, "narrow sums would overflow");

struct Weights {
  uint8x16_t b, g, r;
};

Weights weights_of(const unsigned char* w) { return Weights{vdupq_n_u8(w[0]), vdupq_n_u8(w[1]), vdupq_n_u8(w[2])}; }

// Gray of the 16 pixels given as their B, G, R bytes.
inline __attribute__((always_inline)) uint8x16_t gray16(const uint8x16x3_t& p, const Weights& high,
                                                        const Weights& low) {
  uint16x8_t h0 = vmull_u8(vget_low_u8(p.val[0]), vget_low_u8(high.b));
  uint16x8_t h1 = vmull_high_u8(p.val[0], high.b);
  uint16x8_t l0 = vmull_u8(vget_low_u8(p.val[0]), vget_low_u8(low.b));
  uint16x8_t l1 = vmull_high_u8(p.val[0], low.b);
  h0 = vmlal_u8(h0, vget_low_u8(p.val[1]), vget_low_u8(high.g));
  h1 = vmlal_high_u8(h1, p.val[1], high.g);
  l0 = vmlal_u8(l0, vget_low_u8(p.val[1]), vget_low_u8(low.g));
  l1 = vmlal_high_u8(l1, p.val[1], low.g);
  h0 = vmlal_u8(h0, vget_low_u8(p.val[2]), vget_low_u8(high.r));
  h1 = vmlal_high_u8(h1, p.val[2], high.r);
  l0 = vmlal_u8(l0, vget_low_u8(p.val[2]), vget_low_u8(low.r));
  l1 = vmlal_high_u8(l1, p.val[2], low.r);
  return vrshrn_high_n_u16(vrshrn_n_u16(vsraq_n_u16(h0, l0, 8), 7), vsraq_n_u16(h1, l1, 8), 7);
}

}  // namespace

GrayStats gray_stats_neon(const unsigned char* bgr, int n) {
  const uint8x16_t dark_max = vdupq_n_u8(static_cast<unsigned char>(kDarkGrayMax));
  const Weights high = weights_of(kHigh);
  const Weights low = weights_of(kLow);
  uint64x2_t bright = vdupq_n_u64(0);
  uint64x2_t sum = vdupq_n_u64(0);
  int i = 0;
  while (n - i >= 16) {
    const int steps = std::min((n - i) / 16, kSteps);
    // A compare's true is 255, so subtracting it counts one.
    uint8x16_t bright8 = vdupq_n_u8(0);
    uint16x8_t sum16 = vdupq_n_u16(0);
    for (int s = 0; s < steps; ++s, i += 16) {
      const uint8x16x3_t p = vld3q_u8(bgr + 3 * static_cast<std::ptrdiff_t>(i));
      const uint8x16_t gray = gray16(p, high, low);
      bright8 = vsubq_u8(bright8, vcgtq_u8(gray, dark_max));
      sum16 = vpadalq_u8(sum16, gray);
    }
    bright = vpadalq_u32(bright, vpaddlq_u16(vpaddlq_u8(bright8)));
    sum = vpadalq_u32(sum, vpaddlq_u16(sum16));
  }
  GrayStats stats = gray_stats_scalar(bgr + 3 * static_cast<std::ptrdiff_t>(i), n - i);
  stats.bright += vaddvq_u64(bright);
  stats.sum += vaddvq_u64(sum);
  return stats;
}

}  // namespace kav_kernels

#endif
