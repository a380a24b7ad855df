#include "image/kernels/nv21_kernels.h"

#if defined(__aarch64__)

#include <arm_neon.h>

#include <cstddef>

#include "image/kernels/nv21_byte_form.h"

// The bytes are defined by separately rounded multiplies and adds; the build turns contraction off
// everywhere, and this keeps it off for a compiler that is handed other flags.
#if defined(__clang__)
#pragma STDC FP_CONTRACT OFF
#endif

// GCC at -O2 otherwise keeps the row conversions calls in the inner loop and its per-quarter loop rolled,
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

// The float form of a block, out of line so that the byte form's loop holds no float terms: the
// chroma terms once for the row y0 and, unless y1 is null, the row y1 of its pair.
__attribute__((noinline)) void convert_block_float(const unsigned char* vu, const unsigned char* y0, unsigned char* d0,
                                                   const unsigned char* y1, unsigned char* d1) {
  const auto t = chroma_terms(vu);
  convert_row16(y0, d0, t);
  if (y1 != nullptr) convert_row16(y1, d1, t);
}

// The byte form (nv21_byte_form.h).
struct Offsets {
  uint8x16_t add[3], sub[3];  // B, G, R; byte c for column c of the 16
};

// The 8 pairs' offsets of a channel as bytes, each spread over its pair's two columns.
KAV_NEON_INLINE void spread_offsets(int32x4_t lo, int32x4_t hi, uint8x16_t& add, uint8x16_t& sub) {
  const int16x8_t k = vmovn_high_s32(vmovn_s32(lo), hi);
  const uint8x16_t parts = vqmovun_high_s16(vqmovun_s16(k), vnegq_s16(k));  // positive parts, then negative
  add = vzip1q_u8(parts, parts);
  sub = vzip2q_u8(parts, parts);
}

// Lanes whose green term, of floor k, lies within the margin of an integer.
KAV_NEON_INLINE uint32x4_t green_near_integer(float32x4_t s, int32x4_t k, float32x4_t& fraction) {
  fraction = vsubq_f32(s, vcvtq_f32_s32(k));
  return vcgtq_f32(vabdq_f32(fraction, vdupq_n_f32(0.5f)), vdupq_n_f32(0.5f - kNv21GreenMargin));
}

KAV_NEON_INLINE uint32x4_t green_exact_with_a_zero_term(float32x4_t gu, float32x4_t gv, float32x4_t fraction) {
  return vandq_u32(vceqzq_f32(fraction), vceqzq_f32(vmulq_f32(gu, gv)));
}

// The offsets of the 8 pairs at vu, or false when their block takes the float form.
KAV_NEON_INLINE bool byte_offsets(const unsigned char* vu, Offsets& k) {
  const uint8x8x2_t pairs = vld2_u8(vu);  // val[0]: V of 8 pairs, val[1]: U
  const uint8x8_t half = vdup_n_u8(128);
  const int16x8_t v16 = vreinterpretq_s16_u16(vsubl_u8(pairs.val[0], half));
  const int16x8_t u16 = vreinterpretq_s16_u16(vsubl_u8(pairs.val[1], half));
  // V - 128 converted is the reference's float(V) + (-128.0f) exactly.
  const float32x4_t v_lo = vcvtq_f32_s32(vmovl_s16(vget_low_s16(v16)));
  const float32x4_t v_hi = vcvtq_f32_s32(vmovl_high_s16(v16));
  const float32x4_t u_lo = vcvtq_f32_s32(vmovl_s16(vget_low_s16(u16)));
  const float32x4_t u_hi = vcvtq_f32_s32(vmovl_high_s16(u16));
  const float32x4_t k_gu = vdupq_n_f32(-0.344f);
  const float32x4_t k_gv = vdupq_n_f32(-0.714f);
  const float32x4_t gu_lo = vmulq_f32(u_lo, k_gu);
  const float32x4_t gu_hi = vmulq_f32(u_hi, k_gu);
  const float32x4_t gv_lo = vmulq_f32(v_lo, k_gv);
  const float32x4_t gv_hi = vmulq_f32(v_hi, k_gv);
  const float32x4_t s_lo = vaddq_f32(gu_lo, gv_lo);
  const float32x4_t s_hi = vaddq_f32(gu_hi, gv_hi);
  const int32x4_t g_lo = vcvtmq_s32_f32(s_lo);
  const int32x4_t g_hi = vcvtmq_s32_f32(s_hi);
  float32x4_t fraction_lo, fraction_hi;
  const uint32x4_t near_lo = green_near_integer(s_lo, g_lo, fraction_lo);
  const uint32x4_t near_hi = green_near_integer(s_hi, g_hi, fraction_hi);
  if (vmaxvq_u32(vorrq_u32(near_lo, near_hi)) != 0) {
    const uint32x4_t bad_lo = vbicq_u32(near_lo, green_exact_with_a_zero_term(gu_lo, gv_lo, fraction_lo));
    const uint32x4_t bad_hi = vbicq_u32(near_hi, green_exact_with_a_zero_term(gu_hi, gv_hi, fraction_hi));
    if (vmaxvq_u32(vorrq_u32(bad_lo, bad_hi)) != 0) return false;
  }
  const float32x4_t k_r = vdupq_n_f32(1.403f);
  const float32x4_t k_b = vdupq_n_f32(1.773f);
  spread_offsets(vcvtmq_s32_f32(vmulq_f32(u_lo, k_b)), vcvtmq_s32_f32(vmulq_f32(u_hi, k_b)), k.add[0], k.sub[0]);
  spread_offsets(g_lo, g_hi, k.add[1], k.sub[1]);
  spread_offsets(vcvtmq_s32_f32(vmulq_f32(v_lo, k_r)), vcvtmq_s32_f32(vmulq_f32(v_hi, k_r)), k.add[2], k.sub[2]);
  return true;
}

KAV_NEON_INLINE void convert_row16_bytes(const unsigned char* y, unsigned char* d, const Offsets& k) {
  const uint8x16_t luma = vld1q_u8(y);
  uint8x16x3_t out;
  out.val[0] = vqsubq_u8(vqaddq_u8(luma, k.add[0]), k.sub[0]);
  out.val[1] = vqsubq_u8(vqaddq_u8(luma, k.add[1]), k.sub[1]);
  out.val[2] = vqsubq_u8(vqaddq_u8(luma, k.add[2]), k.sub[2]);
  vst3q_u8(d, out);
}

}  // namespace

void nv21_single_rows_neon(const unsigned char* y0, const unsigned char* y1, const unsigned char* vu, unsigned char* d0,
                           unsigned char* d1, int begin, int end) {
  for (int c = begin; c < end; c += 16) {
    // The offsets of 8 pairs are made once for the 32 pixels they serve.
    const std::ptrdiff_t o = 3 * static_cast<std::ptrdiff_t>(c);
    Offsets k;
    if (__builtin_expect(byte_offsets(vu + c, k), 1)) {
      convert_row16_bytes(y0 + c, d0 + o, k);
      convert_row16_bytes(y1 + c, d1 + o, k);
    } else {
      convert_block_float(vu + c, y0 + c, d0 + o, y1 + c, d1 + o);
    }
  }
}

void nv21_single_row_neon(const unsigned char* y, const unsigned char* vu, unsigned char* d, int begin, int end) {
  for (int c = begin; c < end; c += 16) {
    unsigned char* out = d + 3 * static_cast<std::ptrdiff_t>(c);
    Offsets k;
    if (__builtin_expect(byte_offsets(vu + c, k), 1)) {
      convert_row16_bytes(y + c, out, k);
    } else {
      convert_block_float(vu + c, y + c, out, nullptr, nullptr);
    }
  }
}

}  // namespace detail
}  // namespace kav_arm_neon

#undef KAV_NEON_INLINE

#endif
