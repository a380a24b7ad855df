#include "image/kernels/nv21_kernels.h"

#if defined(__aarch64__)

#include <arm_neon.h>

#include <cstddef>

// The bytes are defined by separately rounded multiplies and adds; the build turns contraction off
// everywhere, and this keeps it off for a compiler that is handed other flags.
#if defined(__clang__)
#pragma STDC FP_CONTRACT OFF
#endif

// GCC at -O2 otherwise keeps convert_row16 a call in the inner loop and its per-quarter loop rolled,
// with every term going through the stack.
#define KAV_NEON_INLINE __attribute__((always_inline)) inline

namespace kav_arm_neon {
namespace detail {
namespace {

// The four chroma products of each of 8 pairs, each product duplicated for the two columns of its
// pair: q[j] covers columns 4j .. 4j + 3.
struct ChromaTerms {
  float32x4_t rv[4], gu[4], gv[4], bu[4];
};

KAV_NEON_INLINE void spread(float32x4_t lo, float32x4_t hi, float32x4_t out[4]) {
  out[0] = vzip1q_f32(lo, lo);
  out[1] = vzip2q_f32(lo, lo);
  out[2] = vzip1q_f32(hi, hi);
  out[3] = vzip2q_f32(hi, hi);
}

KAV_NEON_INLINE ChromaTerms chroma_terms(const unsigned char* vu) {
  const float32x4_t offset = vdupq_n_f32(-128.0f);
  const uint8x8x2_t pairs = vld2_u8(vu);  // val[0]: V of 8 pairs, val[1]: U
  const uint16x8_t v16 = vmovl_u8(pairs.val[0]);
  const uint16x8_t u16 = vmovl_u8(pairs.val[1]);
  const float32x4_t v_lo = vaddq_f32(vcvtq_f32_u32(vmovl_u16(vget_low_u16(v16))), offset);
  const float32x4_t v_hi = vaddq_f32(vcvtq_f32_u32(vmovl_high_u16(v16)), offset);
  const float32x4_t u_lo = vaddq_f32(vcvtq_f32_u32(vmovl_u16(vget_low_u16(u16))), offset);
  const float32x4_t u_hi = vaddq_f32(vcvtq_f32_u32(vmovl_high_u16(u16)), offset);

  const float32x4_t k_r = vdupq_n_f32(1.403f);
  const float32x4_t k_gu = vdupq_n_f32(-0.344f);
  const float32x4_t k_gv = vdupq_n_f32(-0.714f);
  const float32x4_t k_b = vdupq_n_f32(1.773f);
  ChromaTerms t;
  spread(vmulq_f32(v_lo, k_r), vmulq_f32(v_hi, k_r), t.rv);
  spread(vmulq_f32(u_lo, k_gu), vmulq_f32(u_hi, k_gu), t.gu);
  spread(vmulq_f32(v_lo, k_gv), vmulq_f32(v_hi, k_gv), t.gv);
  spread(vmulq_f32(u_lo, k_b), vmulq_f32(u_hi, k_b), t.bu);
  return t;
}

// Truncates toward zero, then saturating narrows give exactly the 0..255 clamp.
KAV_NEON_INLINE uint8x16_t to_bytes(const float32x4_t x[4]) {
  const uint16x8_t lo = vcombine_u16(vqmovun_s32(vcvtq_s32_f32(x[0])), vqmovun_s32(vcvtq_s32_f32(x[1])));
  const uint16x8_t hi = vcombine_u16(vqmovun_s32(vcvtq_s32_f32(x[2])), vqmovun_s32(vcvtq_s32_f32(x[3])));
  return vcombine_u8(vqmovn_u16(lo), vqmovn_u16(hi));
}

KAV_NEON_INLINE void convert_row16(const unsigned char* y, unsigned char* d, const ChromaTerms& t) {
  const uint8x16_t luma = vld1q_u8(y);
  const uint16x8_t lo = vmovl_u8(vget_low_u8(luma));
  const uint16x8_t hi = vmovl_high_u8(luma);
  const float32x4_t f[4] = {vcvtq_f32_u32(vmovl_u16(vget_low_u16(lo))), vcvtq_f32_u32(vmovl_high_u16(lo)),
                            vcvtq_f32_u32(vmovl_u16(vget_low_u16(hi))), vcvtq_f32_u32(vmovl_high_u16(hi))};
  float32x4_t r[4], g[4], b[4];
#pragma GCC unroll 4
  for (int q = 0; q < 4; ++q) {
    r[q] = vaddq_f32(t.rv[q], f[q]);
    g[q] = vaddq_f32(vaddq_f32(t.gu[q], f[q]), t.gv[q]);
    b[q] = vaddq_f32(t.bu[q], f[q]);
  }
  uint8x16x3_t out;
  out.val[0] = to_bytes(b);
  out.val[1] = to_bytes(g);
  out.val[2] = to_bytes(r);
  vst3q_u8(d, out);
}

}  // namespace

void nv21_single_rows_neon(const unsigned char* y0, const unsigned char* y1, const unsigned char* vu, unsigned char* d0,
                           unsigned char* d1, int begin, int end) {
  for (int c = begin; c < end; c += 16) {
    // The chroma of 8 pairs is loaded and multiplied once for the 32 pixels it serves.
    const ChromaTerms t = chroma_terms(vu + c);
    const std::ptrdiff_t o = 3 * static_cast<std::ptrdiff_t>(c);
    convert_row16(y0 + c, d0 + o, t);
    convert_row16(y1 + c, d1 + o, t);
  }
}

void nv21_single_row_neon(const unsigned char* y, const unsigned char* vu, unsigned char* d, int begin, int end) {
  for (int c = begin; c < end; c += 16) {
    convert_row16(y + c, d + 3 * static_cast<std::ptrdiff_t>(c), chroma_terms(vu + c));
  }
}

}  // namespace detail
}  // namespace kav_arm_neon

#undef KAV_NEON_INLINE

#endif
