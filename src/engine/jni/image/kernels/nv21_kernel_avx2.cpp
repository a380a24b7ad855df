#include "image/kernels/nv21_kernels.h"

#if defined(__x86_64__) || defined(__i386__)

#include <immintrin.h>

#include <cstddef>

#include "image/kernels/bgr_interleave_avx2.h"
#include "image/kernels/kernel_targets.h"
#include "image/kernels/nv21_bgr_blend_interleave.h"
#include "image/kernels/nv21_byte_form.h"

namespace kav_arm_neon {
namespace detail {
namespace {

// A 32-column block in two 128-bit lanes, columns 0-15 and 16-31: every operation below works
// within a lane. Its 16 chroma pairs are split as 32-bit lane k of each half holds them: pairs 2k
// (even) and 2k + 1 (odd) of the lane's 8.
struct ChromaTerms {
  __m256 rv, gu, gv, bu;
};

KAV_TARGET_AVX2 inline ChromaTerms chroma_terms(__m256i v_bytes, __m256i u_bytes) {
  const __m256 offset = _mm256_set1_ps(-128.0f);
  const __m256 v = _mm256_add_ps(_mm256_cvtepi32_ps(v_bytes), offset);
  const __m256 u = _mm256_add_ps(_mm256_cvtepi32_ps(u_bytes), offset);
  return {_mm256_mul_ps(v, _mm256_set1_ps(1.403f)), _mm256_mul_ps(u, _mm256_set1_ps(-0.344f)),
          _mm256_mul_ps(v, _mm256_set1_ps(-0.714f)), _mm256_mul_ps(u, _mm256_set1_ps(1.773f))};
}

struct BlockChroma {
  ChromaTerms even, odd;
};

KAV_TARGET_AVX2 inline BlockChroma block_chroma(const unsigned char* vu) {
  const __m256i low = _mm256_set1_epi32(0xFF);
  const __m256i pairs = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(vu));
  return {chroma_terms(_mm256_and_si256(pairs, low), _mm256_and_si256(_mm256_srli_epi32(pairs, 8), low)),
          chroma_terms(_mm256_and_si256(_mm256_srli_epi32(pairs, 16), low), _mm256_srli_epi32(pairs, 24))};
}

// The float form, per pixel: for the blocks whose green offsets the byte form cannot reproduce.
KAV_TARGET_AVX2 inline __m256i to_bytes(__m256 a, __m256 b, __m256 c, __m256 d) {
  return _mm256_packus_epi16(_mm256_packs_epi32(_mm256_cvttps_epi32(a), _mm256_cvttps_epi32(b)),
                             _mm256_packs_epi32(_mm256_cvttps_epi32(c), _mm256_cvttps_epi32(d)));
}

KAV_TARGET_AVX2 inline void convert_row32_float(const unsigned char* y, unsigned char* d, const BlockChroma& t,
                                                const Interleave& m) {
  const ChromaTerms& e = t.even;
  const ChromaTerms& o = t.odd;
  const __m256i low = _mm256_set1_epi32(0xFF);
  const __m256i luma = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(y));
  const __m256 y0 = _mm256_cvtepi32_ps(_mm256_and_si256(luma, low));
  const __m256 y1 = _mm256_cvtepi32_ps(_mm256_and_si256(_mm256_srli_epi32(luma, 8), low));
  const __m256 y2 = _mm256_cvtepi32_ps(_mm256_and_si256(_mm256_srli_epi32(luma, 16), low));
  const __m256 y3 = _mm256_cvtepi32_ps(_mm256_srli_epi32(luma, 24));

  const __m256i r =
      to_bytes(_mm256_add_ps(e.rv, y0), _mm256_add_ps(e.rv, y1), _mm256_add_ps(o.rv, y2), _mm256_add_ps(o.rv, y3));
  const __m256i g =
      to_bytes(_mm256_add_ps(_mm256_add_ps(e.gu, y0), e.gv), _mm256_add_ps(_mm256_add_ps(e.gu, y1), e.gv),
               _mm256_add_ps(_mm256_add_ps(o.gu, y2), o.gv), _mm256_add_ps(_mm256_add_ps(o.gu, y3), o.gv));
  const __m256i b =
      to_bytes(_mm256_add_ps(e.bu, y0), _mm256_add_ps(e.bu, y1), _mm256_add_ps(o.bu, y2), _mm256_add_ps(o.bu, y3));
  // The packs leave column 4k + g at byte 4g + k: m is loaded for that order.
  store_bgr_gathered(b, g, r, m, d);
}

// The float form of a block, out of line so that the byte form's loop holds no float terms: the
// chroma terms once for the row y0 and, unless y1 is null, the row y1 of its pair.
__attribute__((noinline)) KAV_TARGET_AVX2 void convert_block_float(const unsigned char* vu, const unsigned char* y0,
                                                                   unsigned char* d0, const unsigned char* y1,
                                                                   unsigned char* d1) {
  const auto t = block_chroma(vu);
  const Interleave m = load_interleave(kNv21BlendQuadOrder);
  convert_row32_float(y0, d0, t, m);
  if (y1 != nullptr) convert_row32_float(y1, d1, t, m);
}

// The byte form (nv21_byte_form.h).
struct Offsets {
  __m256i add[3], sub[3];  // B, G, R; byte c of each lane for column c of the lane
};

KAV_TARGET_AVX2 inline void spread_offsets(__m256 even, __m256 odd, __m256i& add, __m256i& sub) {
  const __m256i k = _mm256_packs_epi32(_mm256_cvttps_epi32(even), _mm256_cvttps_epi32(odd));
  const __m256i parts = _mm256_packus_epi16(k, _mm256_sub_epi16(_mm256_setzero_si256(), k));
  add = _mm256_shuffle_epi8(parts, broadcast16(kNv21OffsetSpread.add));
  sub = _mm256_shuffle_epi8(parts, broadcast16(kNv21OffsetSpread.sub));
}

// Lanes whose green term, of floor floor_s, lies within the margin of an integer.
KAV_TARGET_AVX2 inline __m256 green_near_integer(__m256 s, __m256 floor_s) {
  const __m256 fraction = _mm256_sub_ps(s, floor_s);
  const __m256 from_half = _mm256_andnot_ps(_mm256_set1_ps(-0.0f), _mm256_sub_ps(fraction, _mm256_set1_ps(0.5f)));
  return _mm256_cmp_ps(from_half, _mm256_set1_ps(0.5f - kNv21GreenMargin), _CMP_GT_OQ);
}

KAV_TARGET_AVX2 inline __m256 green_exact_with_a_zero_term(const ChromaTerms& t, __m256 s, __m256 floor_s) {
  const __m256 zero = _mm256_setzero_ps();
  return _mm256_and_ps(_mm256_cmp_ps(s, floor_s, _CMP_EQ_OQ),
                       _mm256_cmp_ps(_mm256_mul_ps(t.gu, t.gv), zero, _CMP_EQ_OQ));
}

// The offsets of the block, or false when the block takes the float form.
KAV_TARGET_AVX2 inline bool byte_offsets(const BlockChroma& t, Offsets& k) {
  const __m256 s_even = _mm256_add_ps(t.even.gu, t.even.gv);
  const __m256 s_odd = _mm256_add_ps(t.odd.gu, t.odd.gv);
  const __m256 floor_even = _mm256_floor_ps(s_even);
  const __m256 floor_odd = _mm256_floor_ps(s_odd);
  const __m256 near_even = green_near_integer(s_even, floor_even);
  const __m256 near_odd = green_near_integer(s_odd, floor_odd);
  if (!_mm256_testz_ps(_mm256_or_ps(near_even, near_odd), _mm256_or_ps(near_even, near_odd))) {
    const __m256 bad_even = _mm256_andnot_ps(green_exact_with_a_zero_term(t.even, s_even, floor_even), near_even);
    const __m256 bad_odd = _mm256_andnot_ps(green_exact_with_a_zero_term(t.odd, s_odd, floor_odd), near_odd);
    if (!_mm256_testz_ps(_mm256_or_ps(bad_even, bad_odd), _mm256_or_ps(bad_even, bad_odd))) return false;
  }
  spread_offsets(_mm256_floor_ps(t.even.bu), _mm256_floor_ps(t.odd.bu), k.add[0], k.sub[0]);
  spread_offsets(floor_even, floor_odd, k.add[1], k.sub[1]);
  spread_offsets(_mm256_floor_ps(t.even.rv), _mm256_floor_ps(t.odd.rv), k.add[2], k.sub[2]);
  return true;
}

KAV_TARGET_AVX2 inline __m256i offset_luma(__m256i luma, const __m256i& add, const __m256i& sub,
                                           const __m256i& gather) {
  return _mm256_shuffle_epi8(_mm256_subs_epu8(_mm256_adds_epu8(luma, add), sub), gather);
}

KAV_TARGET_AVX2 inline void convert_row32_bytes(const unsigned char* y, unsigned char* d, const Offsets& k,
                                                const Interleave& m) {
  const __m256i luma = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(y));
  store_bgr(offset_luma(luma, k.add[0], k.sub[0], m.gather[0]), offset_luma(luma, k.add[1], k.sub[1], m.gather[1]),
            offset_luma(luma, k.add[2], k.sub[2], m.gather[2]), m, d);
}

}  // namespace

KAV_TARGET_AVX2 void nv21_single_rows_avx2(const unsigned char* y0, const unsigned char* y1, const unsigned char* vu,
                                           unsigned char* d0, unsigned char* d1, int begin, int end) {
  const Interleave m = load_interleave();
  int c = begin;
  for (; c + 32 <= end; c += 32) {
    const std::ptrdiff_t o = 3 * static_cast<std::ptrdiff_t>(c);
    Offsets k;
    if (byte_offsets(block_chroma(vu + c), k)) {
      convert_row32_bytes(y0 + c, d0 + o, k, m);
      convert_row32_bytes(y1 + c, d1 + o, k, m);
    } else {
      convert_block_float(vu + c, y0 + c, d0 + o, y1 + c, d1 + o);
    }
  }
  if (c < end) {
    // A last block of 16 columns.
    _mm256_zeroupper();
    nv21_single_rows_sse41(y0, y1, vu, d0, d1, c, end);
  }
}

KAV_TARGET_AVX2 void nv21_single_row_avx2(const unsigned char* y, const unsigned char* vu, unsigned char* d, int begin,
                                          int end) {
  const Interleave m = load_interleave();
  int c = begin;
  for (; c + 32 <= end; c += 32) {
    unsigned char* out = d + 3 * static_cast<std::ptrdiff_t>(c);
    Offsets k;
    if (byte_offsets(block_chroma(vu + c), k)) {
      convert_row32_bytes(y + c, out, k, m);
    } else {
      convert_block_float(vu + c, y + c, out, nullptr, nullptr);
    }
  }
  if (c < end) {
    _mm256_zeroupper();
    nv21_single_row_sse41(y, vu, d, c, end);
  }
}

}  // namespace detail
}  // namespace kav_arm_neon

#endif
