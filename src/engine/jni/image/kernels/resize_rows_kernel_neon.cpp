#include "image/kernels/resize_rows_kernels.h"

#if defined(__aarch64__)

#include <arm_neon.h>

#include <cstring>

namespace kav_kernels {

// 16 elements a step: the taps' bytes widened to 16 bits and multiplied by their weights into
// 32-bit sums (the weights are at most 2048 and the sums below 2^20).
void blend_columns_neon(const unsigned char* first, const unsigned char* second, const std::int32_t* weights, int count,
                        std::int32_t* sums) {
  int i = 0;
  for (; i + 16 <= count; i += 16) {
    const uint8x16_t a = vld1q_u8(first + i);
    const uint8x16_t b = vld1q_u8(second + i);
    const int16x8_t a_lo = vreinterpretq_s16_u16(vmovl_u8(vget_low_u8(a)));
    const int16x8_t a_hi = vreinterpretq_s16_u16(vmovl_high_u8(a));
    const int16x8_t b_lo = vreinterpretq_s16_u16(vmovl_u8(vget_low_u8(b)));
    const int16x8_t b_hi = vreinterpretq_s16_u16(vmovl_high_u8(b));
    const int16x8_t a_parts[2] = {a_lo, a_hi};
    const int16x8_t b_parts[2] = {b_lo, b_hi};
    for (int h = 0; h < 2; ++h) {
      // The packed weights of 8 elements split into their two halves.
      const int16x8x2_t w = vuzpq_s16(vreinterpretq_s16_s32(vld1q_s32(weights + i + 8 * h)),
                                      vreinterpretq_s16_s32(vld1q_s32(weights + i + 8 * h + 4)));
      int32x4_t lo = vmull_s16(vget_low_s16(a_parts[h]), vget_low_s16(w.val[0]));
      int32x4_t hi = vmull_high_s16(a_parts[h], w.val[0]);
      lo = vmlal_s16(lo, vget_low_s16(b_parts[h]), vget_low_s16(w.val[1]));
      hi = vmlal_high_s16(hi, b_parts[h], w.val[1]);
      vst1q_s32(sums + i + 8 * h, lo);
      vst1q_s32(sums + i + 8 * h + 4, hi);
    }
  }
  blend_columns_scalar(first + i, second + i, weights + i, count - i, sums + i);
}

// A destination column a step: its two pixels' bytes widened to 16 bits, the first pixel's
// channels (lanes 0-2) times the first weight plus the second's (lanes 3-5, moved down) times the
// second; the fourth sum of each store is overwritten by the next column's.
void blend_taps_neon(const unsigned char* row, const std::int32_t* offsets, const std::int32_t* weights, int count,
                     std::int32_t* sums) {
  int d = 0;
  for (; d + 1 < count; ++d) {
    const uint16x8_t p = vmovl_u8(vld1_u8(row + offsets[d]));
    const uint16_t w0 = static_cast<uint16_t>(weights[d] & 0xffff);
    const uint16_t w1 = static_cast<uint16_t>(weights[d] >> 16);
    uint32x4_t s = vmull_n_u16(vget_low_u16(p), w0);
    s = vmlal_n_u16(s, vget_low_u16(vextq_u16(p, p, 3)), w1);
    vst1q_s32(sums + 3 * d, vreinterpretq_s32_u32(s));
  }
  blend_taps_scalar(row, offsets + d, weights + d, count - d, sums + 3 * d);
}

// A destination column a step for both rows, each weighed as blend_taps_neon does.
void blend_taps_rows_neon(const unsigned char* row0, const unsigned char* row1, const std::int32_t* offsets,
                          const std::int32_t* weights, int count, std::int32_t* sums0, std::int32_t* sums1) {
  int d = 0;
  for (; d + 1 < count; ++d) {
    const uint16x8_t p = vmovl_u8(vld1_u8(row0 + offsets[d]));
    const uint16x8_t q = vmovl_u8(vld1_u8(row1 + offsets[d]));
    const uint16_t w0 = static_cast<uint16_t>(weights[d] & 0xffff);
    const uint16_t w1 = static_cast<uint16_t>(weights[d] >> 16);
    uint32x4_t s = vmull_n_u16(vget_low_u16(p), w0);
    s = vmlal_n_u16(s, vget_low_u16(vextq_u16(p, p, 3)), w1);
    uint32x4_t t = vmull_n_u16(vget_low_u16(q), w0);
    t = vmlal_n_u16(t, vget_low_u16(vextq_u16(q, q, 3)), w1);
    vst1q_s32(sums0 + 3 * d, vreinterpretq_s32_u32(s));
    vst1q_s32(sums1 + 3 * d, vreinterpretq_s32_u32(t));
  }
  blend_taps_rows_scalar(row0, row1, offsets + d, weights + d, count - d, sums0 + 3 * d, sums1 + 3 * d);
}

// A destination column a step: each row's pixel widened to 16 bits (4 bytes read, the fourth counts
// for nothing), the first times the first weight plus the second times the second; the fourth sum
// of each store is overwritten by the next column's.
void blend_across_neon(const unsigned char* const* rows, std::ptrdiff_t stride, std::ptrdiff_t offset,
                       const std::int32_t* weights, int count, std::int32_t* sums) {
  int d = 0;
  for (; d + 1 < count; ++d) {
    const unsigned char* q = rows[d] + offset;
    std::uint32_t a;
    std::uint32_t b;
    std::memcpy(&a, q, 4);
    std::memcpy(&b, q + stride, 4);
    const uint16x8_t p = vmovl_u8(vreinterpret_u8_u32(vset_lane_u32(b, vdup_n_u32(a), 1)));
    const uint16_t w0 = static_cast<uint16_t>(weights[d] & 0xffff);
    const uint16_t w1 = static_cast<uint16_t>(weights[d] >> 16);
    uint32x4_t s = vmull_n_u16(vget_low_u16(p), w0);
    s = vmlal_n_u16(s, vget_high_u16(p), w1);
    vst1q_s32(sums + 3 * d, vreinterpretq_s32_u32(s));
  }
  blend_across_scalar(rows + d, stride, offset, weights + d, count - d, sums + 3 * d);
}

// A destination column a step: each row's two pixels (8 bytes read) widened to 16 bits, the near
// pixel's channels in lanes 0-2 and the far one's moved down from lanes 3-5, each weighted and
// added across the rows; the fourth sum of each store is overwritten by the next column's.
void blend_across_pair_neon(const unsigned char* const* rows, std::ptrdiff_t stride, std::ptrdiff_t offset,
                            const std::int32_t* weights, int count, std::int32_t* near, std::int32_t* far) {
  int d = 0;
  for (; d + 1 < count; ++d) {
    const unsigned char* q = rows[d] + offset;
    const uint16x8_t a = vmovl_u8(vld1_u8(q));
    const uint16x8_t b = vmovl_u8(vld1_u8(q + stride));
    const uint16_t w0 = static_cast<uint16_t>(weights[d] & 0xffff);
    const uint16_t w1 = static_cast<uint16_t>(weights[d] >> 16);
    uint32x4_t n = vmull_n_u16(vget_low_u16(a), w0);
    n = vmlal_n_u16(n, vget_low_u16(b), w1);
    uint32x4_t f = vmull_n_u16(vget_low_u16(vextq_u16(a, a, 3)), w0);
    f = vmlal_n_u16(f, vget_low_u16(vextq_u16(b, b, 3)), w1);
    vst1q_s32(near + 3 * d, vreinterpretq_s32_u32(n));
    vst1q_s32(far + 3 * d, vreinterpretq_s32_u32(f));
  }
  blend_across_pair_scalar(rows + d, stride, offset, weights + d, count - d, near + 3 * d, far + 3 * d);
}

namespace {

// 8 elements of the vertical pass as 16-bit values: the sums shifted by 4 and narrowed, each
// multiplied by its weight in 32 bits and shifted by 16 (the high half a 16-bit multiply keeps),
// the two added and rounded by 2.
inline __attribute__((always_inline)) int16x8_t blend8(const std::int32_t* first, const std::int32_t* second,
                                                       int16x4_t w0, int16x4_t w1) {
  const int16x8_t a =
      vcombine_s16(vmovn_s32(vshrq_n_s32(vld1q_s32(first), 4)), vmovn_s32(vshrq_n_s32(vld1q_s32(first + 4), 4)));
  const int16x8_t b =
      vcombine_s16(vmovn_s32(vshrq_n_s32(vld1q_s32(second), 4)), vmovn_s32(vshrq_n_s32(vld1q_s32(second + 4), 4)));
  const int32x4_t pa_lo = vshrq_n_s32(vmull_s16(vget_low_s16(a), w0), 16);
  const int32x4_t pa_hi = vshrq_n_s32(vmull_s16(vget_high_s16(a), w0), 16);
  const int32x4_t pb_lo = vshrq_n_s32(vmull_s16(vget_low_s16(b), w1), 16);
  const int32x4_t pb_hi = vshrq_n_s32(vmull_s16(vget_high_s16(b), w1), 16);
  const int16x8_t sum = vcombine_s16(vmovn_s32(vaddq_s32(pa_lo, pb_lo)), vmovn_s32(vaddq_s32(pa_hi, pb_hi)));
  return vshrq_n_s16(vaddq_s16(sum, vdupq_n_s16(2)), 2);
}

}  // namespace

void blend_rows_neon(const std::int32_t* first, const std::int32_t* second, int w0, int w1, int count,
                     unsigned char* out) {
  const int16x4_t v0 = vdup_n_s16(static_cast<std::int16_t>(w0));
  const int16x4_t v1 = vdup_n_s16(static_cast<std::int16_t>(w1));
  int i = 0;
  for (; i + 16 <= count; i += 16) {
    const int16x8_t lo = blend8(first + i, second + i, v0, v1);
    const int16x8_t hi = blend8(first + i + 8, second + i + 8, v0, v1);
    vst1q_u8(out + i, vcombine_u8(vqmovun_s16(lo), vqmovun_s16(hi)));
  }
  blend_rows_scalar(first + i, second + i, w0, w1, count - i, out + i);
}

void blend_rows_float_neon(const std::int32_t* first, const std::int32_t* second, int w0, int w1, int count,
                           float* out) {
  const int16x4_t v0 = vdup_n_s16(static_cast<std::int16_t>(w0));
  const int16x4_t v1 = vdup_n_s16(static_cast<std::int16_t>(w1));
  int i = 0;
  for (; i + 8 <= count; i += 8) {
    const int16x8_t v = blend8(first + i, second + i, v0, v1);
    vst1q_f32(out + i, vcvtq_f32_s32(vmovl_s16(vget_low_s16(v))));
    vst1q_f32(out + i + 4, vcvtq_f32_s32(vmovl_high_s16(v)));
  }
  blend_rows_float_scalar(first + i, second + i, w0, w1, count - i, out + i);
}

}  // namespace kav_kernels

#endif
