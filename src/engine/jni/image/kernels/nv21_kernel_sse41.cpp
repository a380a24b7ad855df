#include "image/kernels/nv21_kernels.h"

#if defined(__x86_64__) || defined(__i386__)

#include <immintrin.h>

#include <cstddef>

#include "image/kernels/kernel_targets.h"
#include "image/kernels/nv21_bgr_interleave_masks.h"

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

// Truncates toward zero and saturates to 0..255, which is exactly the clamp of the formulas.
KAV_TARGET_SSE41 inline __m128i to_bytes(__m128 a, __m128 b, __m128 c, __m128 d) {
  return _mm_packus_epi16(_mm_packs_epi32(_mm_cvttps_epi32(a), _mm_cvttps_epi32(b)),
                          _mm_packs_epi32(_mm_cvttps_epi32(c), _mm_cvttps_epi32(d)));
}

KAV_TARGET_SSE41 inline void convert_row16(const unsigned char* y, unsigned char* d, const ChromaTerms& e,
                                           const ChromaTerms& o) {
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

  const auto* masks = reinterpret_cast<const __m128i*>(kNv21BgrInterleaveMasks.bytes);
  for (int i = 0; i < 3; ++i) {
    const __m128i out = _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(b, _mm_load_si128(masks + 3 * i)),
                                                  _mm_shuffle_epi8(g, _mm_load_si128(masks + 3 * i + 1))),
                                     _mm_shuffle_epi8(r, _mm_load_si128(masks + 3 * i + 2)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 16 * i), out);
  }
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

}  // namespace

KAV_TARGET_SSE41 void nv21_single_rows_sse41(const unsigned char* y0, const unsigned char* y1, const unsigned char* vu,
                                             unsigned char* d0, unsigned char* d1, int begin, int end) {
  for (int c = begin; c < end; c += 16) {
    const BlockChroma t = block_chroma(vu + c);
    const std::ptrdiff_t o = 3 * static_cast<std::ptrdiff_t>(c);
    convert_row16(y0 + c, d0 + o, t.even, t.odd);
    convert_row16(y1 + c, d1 + o, t.even, t.odd);
  }
}

KAV_TARGET_SSE41 void nv21_single_row_sse41(const unsigned char* y, const unsigned char* vu, unsigned char* d,
                                            int begin, int end) {
  for (int c = begin; c < end; c += 16) {
    const BlockChroma t = block_chroma(vu + c);
    convert_row16(y + c, d + 3 * static_cast<std::ptrdiff_t>(c), t.even, t.odd);
  }
}

}  // namespace detail
}  // namespace kav_arm_neon

#endif
