#include "image/kernels/nv21_kernels.h"

#if defined(__x86_64__) || defined(__i386__)

#include <immintrin.h>

#include <cstddef>

#include "image/kernels/kernel_targets.h"
#include "image/kernels/nv21_byte_form.h"

// GCC 12's AVX-512 intrinsics pass an unset "undefined" vector as the unused merge source of the
// shift and conversion builtins, which its flow analysis reports as uninitialized at every use
// (as "may be" inlined into a loop, as "is" in a function of its own).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#endif

namespace kav_arm_neon {
namespace detail {
namespace {

// As the AVX2 kernel, with the four 128-bit lanes holding columns 0-15, 16-31, 32-47 and 48-63 of a
// 64-column block; every arithmetic operation and pack works within a lane.
struct ChromaTerms {
  __m512 rv, gu, gv, bu;
};

KAV_TARGET_AVX512 inline ChromaTerms chroma_terms(__m512i v_bytes, __m512i u_bytes) {
  const __m512 offset = _mm512_set1_ps(-128.0f);
  const __m512 v = _mm512_add_ps(_mm512_cvtepi32_ps(v_bytes), offset);
  const __m512 u = _mm512_add_ps(_mm512_cvtepi32_ps(u_bytes), offset);
  return {_mm512_mul_ps(v, _mm512_set1_ps(1.403f)), _mm512_mul_ps(u, _mm512_set1_ps(-0.344f)),
          _mm512_mul_ps(v, _mm512_set1_ps(-0.714f)), _mm512_mul_ps(u, _mm512_set1_ps(1.773f))};
}

KAV_TARGET_AVX512 inline __m512i to_bytes(__m512 a, __m512 b, __m512 c, __m512 d) {
  return _mm512_packus_epi16(_mm512_packs_epi32(_mm512_cvttps_epi32(a), _mm512_cvttps_epi32(b)),
                             _mm512_packs_epi32(_mm512_cvttps_epi32(c), _mm512_cvttps_epi32(d)));
}

// Byte permutations building the 192 output bytes of 64 pixels from the B, G and R vectors: with
// quad_order, column 16L + 4k + g sits at byte 16L + 4g + k (the order the float form's lane-wise
// packs leave), otherwise column c at byte c.
struct Interleave {
  // For output vector j: bg[j] picks B (index < 64) or G (index + 64) bytes, r[j] the R bytes at the
  // positions r_mask[j] marks.
  alignas(64) unsigned char bg[3][64];
  alignas(64) unsigned char r[3][64];
  unsigned long long r_mask[3];

  constexpr explicit Interleave(bool quad_order) : bg{}, r{}, r_mask{} {
    for (int j = 0; j < 3; ++j) {
      for (int b = 0; b < 64; ++b) {
        const int position = 64 * j + b;
        const int column = position / 3;
        const int channel = position % 3;
        const int lane = column / 16;
        const int within = column % 16;
        const int source = quad_order ? 16 * lane + 4 * (within % 4) + within / 4 : column;
        bg[j][b] = static_cast<unsigned char>(channel == 1 ? source + 64 : source);
        r[j][b] = static_cast<unsigned char>(source);
        if (channel == 2) r_mask[j] |= 1ull << b;
      }
    }
  }
};

constexpr Interleave kQuadOrder{true};
constexpr Interleave kColumnOrder{false};

struct Permutes {
  __m512i bg[3];
  __m512i r[3];
  __mmask64 r_mask[3];
};

KAV_TARGET_AVX512 inline void store_bgr(__m512i b, __m512i g, __m512i r, const Permutes& p, unsigned char* d) {
  _mm512_storeu_si512(d, _mm512_mask_permutexvar_epi8(_mm512_permutex2var_epi8(b, p.bg[0], g), p.r_mask[0], p.r[0], r));
  _mm512_storeu_si512(d + 64,
                      _mm512_mask_permutexvar_epi8(_mm512_permutex2var_epi8(b, p.bg[1], g), p.r_mask[1], p.r[1], r));
  _mm512_storeu_si512(d + 128,
                      _mm512_mask_permutexvar_epi8(_mm512_permutex2var_epi8(b, p.bg[2], g), p.r_mask[2], p.r[2], r));
}

KAV_TARGET_AVX512 inline void convert_row64(const unsigned char* y, unsigned char* d, const ChromaTerms& e,
                                            const ChromaTerms& o, const Permutes& p) {
  const __m512i low = _mm512_set1_epi32(0xFF);
  const __m512i luma = _mm512_loadu_si512(y);
  const __m512 y0 = _mm512_cvtepi32_ps(_mm512_and_si512(luma, low));
  const __m512 y1 = _mm512_cvtepi32_ps(_mm512_and_si512(_mm512_srli_epi32(luma, 8), low));
  const __m512 y2 = _mm512_cvtepi32_ps(_mm512_and_si512(_mm512_srli_epi32(luma, 16), low));
  const __m512 y3 = _mm512_cvtepi32_ps(_mm512_srli_epi32(luma, 24));

  const __m512i r =
      to_bytes(_mm512_add_ps(e.rv, y0), _mm512_add_ps(e.rv, y1), _mm512_add_ps(o.rv, y2), _mm512_add_ps(o.rv, y3));
  const __m512i g =
      to_bytes(_mm512_add_ps(_mm512_add_ps(e.gu, y0), e.gv), _mm512_add_ps(_mm512_add_ps(e.gu, y1), e.gv),
               _mm512_add_ps(_mm512_add_ps(o.gu, y2), o.gv), _mm512_add_ps(_mm512_add_ps(o.gu, y3), o.gv));
  const __m512i b =
      to_bytes(_mm512_add_ps(e.bu, y0), _mm512_add_ps(e.bu, y1), _mm512_add_ps(o.bu, y2), _mm512_add_ps(o.bu, y3));

  store_bgr(b, g, r, p, d);
}

struct BlockChroma {
  ChromaTerms even, odd;
};

KAV_TARGET_AVX512 inline BlockChroma block_chroma(const unsigned char* vu) {
  const __m512i low = _mm512_set1_epi32(0xFF);
  const __m512i pairs = _mm512_loadu_si512(vu);
  return {chroma_terms(_mm512_and_si512(pairs, low), _mm512_and_si512(_mm512_srli_epi32(pairs, 8), low)),
          chroma_terms(_mm512_and_si512(_mm512_srli_epi32(pairs, 16), low), _mm512_srli_epi32(pairs, 24))};
}

KAV_TARGET_AVX512 inline Permutes load_permutes(const Interleave& t) {
  return {{_mm512_load_si512(t.bg[0]), _mm512_load_si512(t.bg[1]), _mm512_load_si512(t.bg[2])},
          {_mm512_load_si512(t.r[0]), _mm512_load_si512(t.r[1]), _mm512_load_si512(t.r[2])},
          {t.r_mask[0], t.r_mask[1], t.r_mask[2]}};
}

// The float form of a block, out of line so that the byte form's loop holds no float terms: the
// chroma terms once for the row y0 and, unless y1 is null, the row y1 of its pair.
__attribute__((noinline)) KAV_TARGET_AVX512 void convert_block_float(const unsigned char* vu, const unsigned char* y0,
                                                                     unsigned char* d0, const unsigned char* y1,
                                                                     unsigned char* d1) {
  const auto t = block_chroma(vu);
  const Permutes p = load_permutes(kQuadOrder);
  convert_row64(y0, d0, t.even, t.odd, p);
  if (y1 != nullptr) convert_row64(y1, d1, t.even, t.odd, p);
}

// The byte form (nv21_byte_form.h).
struct Offsets {
  __m512i add[3], sub[3];  // B, G, R; byte c of each 128-bit lane for column c of the lane
};

KAV_TARGET_AVX512 inline __m512i floor_to_int(__m512 x) {
  return _mm512_cvt_roundps_epi32(x, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
}

KAV_TARGET_AVX512 inline void spread_offsets(__m512i even, __m512i odd, __m512i& add, __m512i& sub) {
  const __m512i k = _mm512_packs_epi32(even, odd);
  const __m512i parts = _mm512_packus_epi16(k, _mm512_sub_epi16(_mm512_setzero_si512(), k));
  add = _mm512_shuffle_epi8(
      parts, _mm512_broadcast_i32x4(_mm_load_si128(reinterpret_cast<const __m128i*>(kNv21OffsetSpread.add))));
  sub = _mm512_shuffle_epi8(
      parts, _mm512_broadcast_i32x4(_mm_load_si128(reinterpret_cast<const __m128i*>(kNv21OffsetSpread.sub))));
}

KAV_TARGET_AVX512 inline __mmask16 green_near_integer(__m512 fraction) {
  const __m512 from_half = _mm512_abs_ps(_mm512_sub_ps(fraction, _mm512_set1_ps(0.5f)));
  return _mm512_cmp_ps_mask(from_half, _mm512_set1_ps(0.5f - kNv21GreenMargin), _CMP_GT_OQ);
}

KAV_TARGET_AVX512 inline __mmask16 green_exact_with_a_zero_term(const ChromaTerms& t, __m512 fraction) {
  const __m512 zero = _mm512_setzero_ps();
  return _mm512_cmp_ps_mask(fraction, zero, _CMP_EQ_OQ) &
         _mm512_cmp_ps_mask(_mm512_mul_ps(t.gu, t.gv), zero, _CMP_EQ_OQ);
}

// The offsets of the block, or false when the block takes the float form.
KAV_TARGET_AVX512 inline bool byte_offsets(const BlockChroma& t, Offsets& k) {
  const __m512 s_even = _mm512_add_ps(t.even.gu, t.even.gv);
  const __m512 s_odd = _mm512_add_ps(t.odd.gu, t.odd.gv);
  const __m512i g_even = floor_to_int(s_even);
  const __m512i g_odd = floor_to_int(s_odd);
  const __m512 fraction_even = _mm512_sub_ps(s_even, _mm512_cvtepi32_ps(g_even));
  const __m512 fraction_odd = _mm512_sub_ps(s_odd, _mm512_cvtepi32_ps(g_odd));
  const __mmask16 near_even = green_near_integer(fraction_even);
  const __mmask16 near_odd = green_near_integer(fraction_odd);
  if ((near_even | near_odd) != 0) {
    const __mmask16 bad_even = near_even & ~green_exact_with_a_zero_term(t.even, fraction_even);
    const __mmask16 bad_odd = near_odd & ~green_exact_with_a_zero_term(t.odd, fraction_odd);
    if ((bad_even | bad_odd) != 0) return false;
  }
  spread_offsets(floor_to_int(t.even.bu), floor_to_int(t.odd.bu), k.add[0], k.sub[0]);
  spread_offsets(g_even, g_odd, k.add[1], k.sub[1]);
  spread_offsets(floor_to_int(t.even.rv), floor_to_int(t.odd.rv), k.add[2], k.sub[2]);
  return true;
}

KAV_TARGET_AVX512 inline __m512i offset_luma(__m512i luma, const __m512i& add, const __m512i& sub) {
  return _mm512_subs_epu8(_mm512_adds_epu8(luma, add), sub);
}

KAV_TARGET_AVX512 inline void convert_row64_bytes(const unsigned char* y, unsigned char* d, const Offsets& k,
                                                  const Permutes& p) {
  const __m512i luma = _mm512_loadu_si512(y);
  store_bgr(offset_luma(luma, k.add[0], k.sub[0]), offset_luma(luma, k.add[1], k.sub[1]),
            offset_luma(luma, k.add[2], k.sub[2]), p, d);
}

}  // namespace

KAV_TARGET_AVX512 void nv21_single_rows_avx512(const unsigned char* y0, const unsigned char* y1,
                                               const unsigned char* vu, unsigned char* d0, unsigned char* d1, int begin,
                                               int end) {
  const Permutes p = load_permutes(kColumnOrder);
  int c = begin;
  for (; c + 64 <= end; c += 64) {
    const std::ptrdiff_t o = 3 * static_cast<std::ptrdiff_t>(c);
    Offsets k;
    if (byte_offsets(block_chroma(vu + c), k)) {
      convert_row64_bytes(y0 + c, d0 + o, k, p);
      convert_row64_bytes(y1 + c, d1 + o, k, p);
    } else {
      convert_block_float(vu + c, y0 + c, d0 + o, y1 + c, d1 + o);
    }
  }
  if (c < end) {
    // The last 16 to 48 columns.
    _mm256_zeroupper();
    nv21_single_rows_avx2(y0, y1, vu, d0, d1, c, end);
  }
}

KAV_TARGET_AVX512 void nv21_single_row_avx512(const unsigned char* y, const unsigned char* vu, unsigned char* d,
                                              int begin, int end) {
  const Permutes p = load_permutes(kColumnOrder);
  int c = begin;
  for (; c + 64 <= end; c += 64) {
    unsigned char* out = d + 3 * static_cast<std::ptrdiff_t>(c);
    Offsets k;
    if (byte_offsets(block_chroma(vu + c), k)) {
      convert_row64_bytes(y + c, out, k, p);
    } else {
      convert_block_float(vu + c, y + c, out, nullptr, nullptr);
    }
  }
  if (c < end) {
    _mm256_zeroupper();
    nv21_single_row_avx2(y, vu, d, c, end);
  }
}

}  // namespace detail
}  // namespace kav_arm_neon

#endif
