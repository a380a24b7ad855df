#include "image/kernels/nv21_kernels.h"

#if defined(__x86_64__) || defined(__i386__)

#include <immintrin.h>

#include <cstddef>

#include "image/kernels/kernel_targets.h"
#include "image/kernels/nv21_bgr_blend_interleave.h"
#include "image/kernels/nv21_byte_form.h"

namespace kav_arm_neon {
namespace detail {
namespace {

// The four chroma products of a pair, for the pairs of columns 4k, 4k+1 (even) or 4k+2, 4k+3 (odd).
struct ChromaTerms {
  __m128 rv, gu, gv, bu;
};

KAV_TARGET_SSE41 inline ChromaTerms chroma_terms(__m128i v_bytes, __m128i u_bytes) {
  const __m128 offset = _mm_set1_ps(-128.0f);
  const __m128 v = _mm_add_ps(_mm_cvtepi32_ps(v_bytes), offset);
  const __m128 u = _mm_add_ps(_mm_cvtepi32_ps(u_bytes), offset);
  return {_mm_mul_ps(v, _mm_set1_ps(1.403f)), _mm_mul_ps(u, _mm_set1_ps(-0.344f)), _mm_mul_ps(v, _mm_set1_ps(-0.714f)),
          _mm_mul_ps(u, _mm_set1_ps(1.773f))};
}

KAV_TARGET_SSE41 inline __m128i load16(const unsigned char* bytes) {
  return _mm_load_si128(reinterpret_cast<const __m128i*>(bytes));
}

// The channel vectors, shuffled by the gathers of their order, out to 48 bytes of BGR with two
// blends per output vector.
KAV_TARGET_SSE41 inline void store_bgr(__m128i b, __m128i g, __m128i r, const Nv21BgrBlendInterleave& order,
                                       unsigned char* d) {
  const Nv21BgrBlendInterleave& t = kNv21BlendColumnOrder;
  b = _mm_shuffle_epi8(b, load16(order.gather[0]));
  g = _mm_shuffle_epi8(g, load16(order.gather[1]));
  r = _mm_shuffle_epi8(r, load16(order.gather[2]));
  for (int i = 0; i < 3; ++i) {
    const __m128i out = _mm_blendv_epi8(_mm_blendv_epi8(b, g, load16(t.take_g[i])), r, load16(t.take_r[i]));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 16 * i), out);
  }
}

// Truncates toward zero and saturates to 0..255, which is exactly the clamp of the formulas.
KAV_TARGET_SSE41 inline __m128i to_bytes(__m128 a, __m128 b, __m128 c, __m128 d) {
  return _mm_packus_epi16(_mm_packs_epi32(_mm_cvttps_epi32(a), _mm_cvttps_epi32(b)),
                          _mm_packs_epi32(_mm_cvttps_epi32(c), _mm_cvttps_epi32(d)));
}

// 32-bit lane k holds the pairs 2k (V, U) and 2k + 1 (V, U): the chroma of columns 4k .. 4k + 3.
struct BlockChroma {
  ChromaTerms even, odd;
};

KAV_TARGET_SSE41 inline BlockChroma block_chroma(const unsigned char* vu) {
  const __m128i low = _mm_set1_epi32(0xFF);
  const __m128i pairs = _mm_loadu_si128(reinterpret_cast<const __m128i*>(vu));
  return {chroma_terms(_mm_and_si128(pairs, low), _mm_and_si128(_mm_srli_epi32(pairs, 8), low)),
          chroma_terms(_mm_and_si128(_mm_srli_epi32(pairs, 16), low), _mm_srli_epi32(pairs, 24))};
}

KAV_TARGET_SSE41 inline void convert_row16_float(const unsigned char* y, unsigned char* d, const BlockChroma& t) {
  const ChromaTerms& e = t.even;
  const ChromaTerms& o = t.odd;
  const __m128i low = _mm_set1_epi32(0xFF);
  const __m128i luma = _mm_loadu_si128(reinterpret_cast<const __m128i*>(y));
  // Lane k of yg holds column 4k + g.
  const __m128 y0 = _mm_cvtepi32_ps(_mm_and_si128(luma, low));
  const __m128 y1 = _mm_cvtepi32_ps(_mm_and_si128(_mm_srli_epi32(luma, 8), low));
  const __m128 y2 = _mm_cvtepi32_ps(_mm_and_si128(_mm_srli_epi32(luma, 16), low));
  const __m128 y3 = _mm_cvtepi32_ps(_mm_srli_epi32(luma, 24));

  const __m128i r = to_bytes(_mm_add_ps(e.rv, y0), _mm_add_ps(e.rv, y1), _mm_add_ps(o.rv, y2), _mm_add_ps(o.rv, y3));
  const __m128i g = to_bytes(_mm_add_ps(_mm_add_ps(e.gu, y0), e.gv), _mm_add_ps(_mm_add_ps(e.gu, y1), e.gv),
                             _mm_add_ps(_mm_add_ps(o.gu, y2), o.gv), _mm_add_ps(_mm_add_ps(o.gu, y3), o.gv));
  const __m128i b = to_bytes(_mm_add_ps(e.bu, y0), _mm_add_ps(e.bu, y1), _mm_add_ps(o.bu, y2), _mm_add_ps(o.bu, y3));
  store_bgr(b, g, r, kNv21BlendQuadOrder, d);
}

// The float form of a block, out of line so that the byte form's loop holds no float terms: the
// chroma terms once for the row y0 and, unless y1 is null, the row y1 of its pair.
__attribute__((noinline)) KAV_TARGET_SSE41 void convert_block_float(const unsigned char* vu, const unsigned char* y0,
                                                                    unsigned char* d0, const unsigned char* y1,
                                                                    unsigned char* d1) {
  const auto t = block_chroma(vu);
  convert_row16_float(y0, d0, t);
  if (y1 != nullptr) convert_row16_float(y1, d1, t);
}

// The byte form (nv21_byte_form.h).
struct Offsets {
  __m128i add[3], sub[3];  // B, G, R; byte c for column c
};

KAV_TARGET_SSE41 inline void spread_offsets(__m128 even, __m128 odd, __m128i& add, __m128i& sub) {
  const __m128i k = _mm_packs_epi32(_mm_cvttps_epi32(even), _mm_cvttps_epi32(odd));
  const __m128i parts = _mm_packus_epi16(k, _mm_sub_epi16(_mm_setzero_si128(), k));
  add = _mm_shuffle_epi8(parts, load16(kNv21OffsetSpread.add));
  sub = _mm_shuffle_epi8(parts, load16(kNv21OffsetSpread.sub));
}

KAV_TARGET_SSE41 inline __m128 green_near_integer(__m128 s, __m128 floor_s) {
  const __m128 from_half = _mm_andnot_ps(_mm_set1_ps(-0.0f), _mm_sub_ps(_mm_sub_ps(s, floor_s), _mm_set1_ps(0.5f)));
  return _mm_cmpgt_ps(from_half, _mm_set1_ps(0.5f - kNv21GreenMargin));
}

KAV_TARGET_SSE41 inline __m128 green_exact_with_a_zero_term(const ChromaTerms& t, __m128 s, __m128 floor_s) {
  return _mm_and_ps(_mm_cmpeq_ps(s, floor_s), _mm_cmpeq_ps(_mm_mul_ps(t.gu, t.gv), _mm_setzero_ps()));
}

// The offsets of the block, or false when the block takes the float form.
KAV_TARGET_SSE41 inline bool byte_offsets(const BlockChroma& t, Offsets& k) {
  const __m128 s_even = _mm_add_ps(t.even.gu, t.even.gv);
  const __m128 s_odd = _mm_add_ps(t.odd.gu, t.odd.gv);
  const __m128 floor_even = _mm_floor_ps(s_even);
  const __m128 floor_odd = _mm_floor_ps(s_odd);
  const __m128 near_even = green_near_integer(s_even, floor_even);
  const __m128 near_odd = green_near_integer(s_odd, floor_odd);
  if (_mm_movemask_ps(_mm_or_ps(near_even, near_odd)) != 0) {
    const __m128 bad_even = _mm_andnot_ps(green_exact_with_a_zero_term(t.even, s_even, floor_even), near_even);
    const __m128 bad_odd = _mm_andnot_ps(green_exact_with_a_zero_term(t.odd, s_odd, floor_odd), near_odd);
    if (_mm_movemask_ps(_mm_or_ps(bad_even, bad_odd)) != 0) return false;
  }
  spread_offsets(_mm_floor_ps(t.even.bu), _mm_floor_ps(t.odd.bu), k.add[0], k.sub[0]);
  spread_offsets(floor_even, floor_odd, k.add[1], k.sub[1]);
  spread_offsets(_mm_floor_ps(t.even.rv), _mm_floor_ps(t.odd.rv), k.add[2], k.sub[2]);
  return true;
}

KAV_TARGET_SSE41 inline __m128i offset_luma(__m128i luma, const __m128i& add, const __m128i& sub) {
  return _mm_subs_epu8(_mm_adds_epu8(luma, add), sub);
}

KAV_TARGET_SSE41 inline void convert_row16_bytes(const unsigned char* y, unsigned char* d, const Offsets& k) {
  const __m128i luma = _mm_loadu_si128(reinterpret_cast<const __m128i*>(y));
  store_bgr(offset_luma(luma, k.add[0], k.sub[0]), offset_luma(luma, k.add[1], k.sub[1]),
            offset_luma(luma, k.add[2], k.sub[2]), kNv21BlendColumnOrder, d);
}

}  // namespace

KAV_TARGET_SSE41 void nv21_single_rows_sse41(const unsigned char* y0, const unsigned char* y1, const unsigned char* vu,
                                             unsigned char* d0, unsigned char* d1, int begin, int end) {
  for (int c = begin; c < end; c += 16) {
    const std::ptrdiff_t o = 3 * static_cast<std::ptrdiff_t>(c);
    Offsets k;
    if (byte_offsets(block_chroma(vu + c), k)) {
      convert_row16_bytes(y0 + c, d0 + o, k);
      convert_row16_bytes(y1 + c, d1 + o, k);
    } else {
      convert_block_float(vu + c, y0 + c, d0 + o, y1 + c, d1 + o);
    }
  }
}

KAV_TARGET_SSE41 void nv21_single_row_sse41(const unsigned char* y, const unsigned char* vu, unsigned char* d,
                                            int begin, int end) {
  for (int c = begin; c < end; c += 16) {
    unsigned char* out = d + 3 * static_cast<std::ptrdiff_t>(c);
    Offsets k;
    if (byte_offsets(block_chroma(vu + c), k)) {
      convert_row16_bytes(y + c, out, k);
    } else {
      convert_block_float(vu + c, y + c, out, nullptr, nullptr);
    }
  }
}

}  // namespace detail
}  // namespace kav_arm_neon

#endif
