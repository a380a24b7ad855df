#include "image/kernels/nv12_kernels.h"

#if defined(__aarch64__)

#include <arm_neon.h>

#include <cstddef>

// GCC at -O2 otherwise keeps the helper calls in the inner loop, their terms going through the
// stack.
#define KAV_NEON_INLINE __attribute__((always_inline)) inline

namespace kav_kernels {
namespace {

constexpr int kBlock = 16;

// A block is 16 columns: 8 chroma pairs, and of each luma row its 8 even and 8 odd columns
// (loaded apart), so pair j's terms serve even column j and odd column j without spreading them.
// lo holds pairs 0-3, hi pairs 4-7.
struct ChromaTerms {
  int32x4_t r_lo, r_hi, g_lo, g_hi, b_lo, b_hi;
};

KAV_NEON_INLINE ChromaTerms chroma_terms(const unsigned char* uv) {
  const uint8x8x2_t pairs = vld2_u8(uv);  // val[0]: U of 8 pairs, val[1]: V
  const int16x8_t u = vreinterpretq_s16_u16(vsubl_u8(pairs.val[0], vdup_n_u8(128)));
  const int16x8_t v = vreinterpretq_s16_u16(vsubl_u8(pairs.val[1], vdup_n_u8(128)));
  const int32x4_t u_lo = vmovl_s16(vget_low_s16(u));
  const int32x4_t u_hi = vmovl_high_s16(u);
  const int32x4_t v_lo = vmovl_s16(vget_low_s16(v));
  const int32x4_t v_hi = vmovl_high_s16(v);
  const int32x4_t half = vdupq_n_s32(kNv12Half);
  ChromaTerms t;
  t.r_lo = vmlaq_n_s32(half, v_lo, kNv12VR);
  t.r_hi = vmlaq_n_s32(half, v_hi, kNv12VR);
  t.g_lo = vmlaq_n_s32(vmlaq_n_s32(half, v_lo, kNv12VG), u_lo, kNv12UG);
  t.g_hi = vmlaq_n_s32(vmlaq_n_s32(half, v_hi, kNv12VG), u_hi, kNv12UG);
  t.b_lo = vmlaq_n_s32(half, u_lo, kNv12UB);
  t.b_hi = vmlaq_n_s32(half, u_hi, kNv12UB);
  return t;
}

// The luma terms max(0, Y - 16) * scale of 8 columns.
struct LumaTerms {
  int32x4_t lo, hi;
};

KAV_NEON_INLINE LumaTerms luma_terms(uint8x8_t luma) {
  const uint16x8_t y = vmovl_u8(vqsub_u8(luma, vdup_n_u8(16)));
  const uint32x4_t scale = vdupq_n_u32(static_cast<unsigned>(kNv12Y));
  return {vreinterpretq_s32_u32(vmulq_u32(vmovl_u16(vget_low_u16(y)), scale)),
          vreinterpretq_s32_u32(vmulq_u32(vmovl_high_u16(y), scale))};
}

// The sums' high halves are the sums shifted by 16 (floored, the sums fit 32 bits); the saturating
// narrow by the remaining 4 then floors again and clamps to 0 .. 255, which together is the
// reference's shift by 20 and clamp.
KAV_NEON_INLINE int16x8_t high_halves(const LumaTerms& y, int32x4_t lo, int32x4_t hi) {
  return vaddhn_high_s32(vaddhn_s32(y.lo, lo), y.hi, hi);
}

// One channel of the 16 columns: narrowed with the even columns in the low half and the odd ones in
// the high half, then put in column order by one table lookup (fewer steps on both cores, in
// llvm-mca's estimate, than zipping the halves).
KAV_NEON_INLINE uint8x16_t channel(const LumaTerms& even, const LumaTerms& odd, int32x4_t lo, int32x4_t hi) {
  const uint8x16_t halves = vqshrun_high_n_s16(vqshrun_n_s16(high_halves(even, lo, hi), kNv12Shift - 16),
                                               high_halves(odd, lo, hi), kNv12Shift - 16);
  const uint8x16_t order = {0, 8, 1, 9, 2, 10, 3, 11, 4, 12, 5, 13, 6, 14, 7, 15};
  return vqtbl1q_u8(halves, order);
}

KAV_NEON_INLINE void convert_row(const unsigned char* row, unsigned char* d, const ChromaTerms& t) {
  const uint8x8x2_t luma = vld2_u8(row);
  const LumaTerms even = luma_terms(luma.val[0]);
  const LumaTerms odd = luma_terms(luma.val[1]);
  uint8x16x3_t out;
  out.val[0] = channel(even, odd, t.b_lo, t.b_hi);
  out.val[1] = channel(even, odd, t.g_lo, t.g_hi);
  out.val[2] = channel(even, odd, t.r_lo, t.r_hi);
  vst3q_u8(d, out);
}

KAV_NEON_INLINE void convert_block(const unsigned char* y0, const unsigned char* y1, const unsigned char* uv,
                                   unsigned char* d0, unsigned char* d1, int c) {
  const ChromaTerms t = chroma_terms(uv + c);
  const std::ptrdiff_t o = 3 * static_cast<std::ptrdiff_t>(c);
  convert_row(y0 + c, d0 + o, t);
  convert_row(y1 + c, d1 + o, t);
}

}  // namespace

void nv12_rows_neon(const unsigned char* y0, const unsigned char* y1, const unsigned char* uv, unsigned char* d0,
                    unsigned char* d1, int begin, int end) {
  if (end - begin < kBlock) {
    nv12_rows_scalar(y0, y1, uv, d0, d1, begin, end);
    return;
  }
  int c = begin;
  for (; c + kBlock <= end; c += kBlock) convert_block(y0, y1, uv, d0, d1, c);
  // The last columns as a block ending at end, over columns already written: each pixel depends on
  // its own inputs alone, so they are written again with the same bytes.
  if (c < end) convert_block(y0, y1, uv, d0, d1, end - kBlock);
}

}  // namespace kav_kernels

#undef KAV_NEON_INLINE

#endif
