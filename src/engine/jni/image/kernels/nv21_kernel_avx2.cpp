#include "image/kernels/nv21_kernels.h"

#if defined(__x86_64__) || defined(__i386__)

#include <immintrin.h>

#include <cstddef>

#include "image/kernels/kernel_targets.h"
#include "image/kernels/nv21_bgr_interleave_masks.h"

namespace kav_arm_neon {
namespace detail {
namespace {

// As the 16-column kernel, with the two 128-bit lanes holding columns 0-15 and 16-31 of a
// 32-column block: every operation below works within a lane.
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

KAV_TARGET_AVX2 inline __m256i to_bytes(__m256 a, __m256 b, __m256 c, __m256 d) {
  return _mm256_packus_epi16(_mm256_packs_epi32(_mm256_cvttps_epi32(a), _mm256_cvttps_epi32(b)),
                             _mm256_packs_epi32(_mm256_cvttps_epi32(c), _mm256_cvttps_epi32(d)));
}

struct Masks {
  __m256i m[9];
};

KAV_TARGET_AVX2 inline void convert_row32(const unsigned char* y, unsigned char* d, const ChromaTerms& e,
                                          const ChromaTerms& o, const Masks& masks) {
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

  __m256i out[3];
  for (int i = 0; i < 3; ++i) {
    out[i] = _mm256_or_si256(
        _mm256_or_si256(_mm256_shuffle_epi8(b, masks.m[3 * i]), _mm256_shuffle_epi8(g, masks.m[3 * i + 1])),
        _mm256_shuffle_epi8(r, masks.m[3 * i + 2]));
  }
  // Lane 0 of out[0..2] is the first 48 bytes, lane 1 the next 48.
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), _mm256_permute2x128_si256(out[0], out[1], 0x20));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + 32), _mm256_permute2x128_si256(out[2], out[0], 0x30));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + 64), _mm256_permute2x128_si256(out[1], out[2], 0x31));
}

// The chroma terms of a 32-column block, its pairs split as the 16-column kernel splits them.
struct BlockChroma {
  ChromaTerms even, odd;
};

KAV_TARGET_AVX2 inline BlockChroma block_chroma(const unsigned char* vu) {
  const __m256i low = _mm256_set1_epi32(0xFF);
  const __m256i pairs = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(vu));
  return {chroma_terms(_mm256_and_si256(pairs, low), _mm256_and_si256(_mm256_srli_epi32(pairs, 8), low)),
          chroma_terms(_mm256_and_si256(_mm256_srli_epi32(pairs, 16), low), _mm256_srli_epi32(pairs, 24))};
}

KAV_TARGET_AVX2 inline Masks load_masks() {
  Masks masks;
  for (int i = 0; i < 9; ++i) {
    masks.m[i] =
        _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(kNv21BgrInterleaveMasks.bytes[i])));
  }
  return masks;
}

}  // namespace

KAV_TARGET_AVX2 void nv21_single_rows_avx2(const unsigned char* y0, const unsigned char* y1, const unsigned char* vu,
                                           unsigned char* d0, unsigned char* d1, int begin, int end) {
  const Masks masks = load_masks();
  int c = begin;
  for (; c + 32 <= end; c += 32) {
    const BlockChroma t = block_chroma(vu + c);
    const std::ptrdiff_t o = 3 * static_cast<std::ptrdiff_t>(c);
    convert_row32(y0 + c, d0 + o, t.even, t.odd, masks);
    convert_row32(y1 + c, d1 + o, t.even, t.odd, masks);
  }
  if (c < end) {
    // A last block of 16 columns.
    _mm256_zeroupper();
    nv21_single_rows_sse41(y0, y1, vu, d0, d1, c, end);
  }
}

KAV_TARGET_AVX2 void nv21_single_row_avx2(const unsigned char* y, const unsigned char* vu, unsigned char* d, int begin,
                                          int end) {
  const Masks masks = load_masks();
  int c = begin;
  for (; c + 32 <= end; c += 32) {
    const BlockChroma t = block_chroma(vu + c);
    convert_row32(y + c, d + 3 * static_cast<std::ptrdiff_t>(c), t.even, t.odd, masks);
  }
  if (c < end) {
    _mm256_zeroupper();
    nv21_single_row_sse41(y, vu, d, c, end);
  }
}

}  // namespace detail
}  // namespace kav_arm_neon

#endif
