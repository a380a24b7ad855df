#include "image/kernels/nv12_kernels.h"

#if defined(__x86_64__) || defined(__i386__)

#include <immintrin.h>

#include <cstddef>

#include "image/kernels/bgr_interleave_avx2.h"
#include "image/kernels/kernel_targets.h"

// GCC otherwise keeps the row conversion a call in the block loop, its vectors going through the
// stack.
#define KAV_X86_INLINE __attribute__((always_inline)) inline

namespace kav_kernels {
namespace {

constexpr int kBlock = 32;

// Taking the luma and chroma bytes as 32-bit lanes splits a block into four planes without a
// shuffle: plane g of lane k is column 4k + g of its 128-bit half, and the chroma lane k holds the
// pairs of exactly those four columns (U, V of columns 4k and 4k + 1, then of 4k + 2 and 4k + 3).
// The packs back to bytes then leave column 4k + g at byte 4g + k of each half, the order the BGR
// interleave shuffles expect.
struct ChromaTerms {
  __m256i r, g, b;
};

KAV_TARGET_AVX2 KAV_X86_INLINE ChromaTerms chroma_terms(__m256i u_bytes, __m256i v_bytes) {
  const __m256i bias = _mm256_set1_epi32(128);
  const __m256i half = _mm256_set1_epi32(kNv12Half);
  const __m256i u = _mm256_sub_epi32(u_bytes, bias);
  const __m256i v = _mm256_sub_epi32(v_bytes, bias);
  return {_mm256_add_epi32(half, _mm256_mullo_epi32(v, _mm256_set1_epi32(kNv12VR))),
          _mm256_add_epi32(_mm256_add_epi32(half, _mm256_mullo_epi32(v, _mm256_set1_epi32(kNv12VG))),
                           _mm256_mullo_epi32(u, _mm256_set1_epi32(kNv12UG))),
          _mm256_add_epi32(half, _mm256_mullo_epi32(u, _mm256_set1_epi32(kNv12UB)))};
}

KAV_TARGET_AVX2 KAV_X86_INLINE __m256i shifted(__m256i luma, __m256i chroma) {
  return _mm256_srai_epi32(_mm256_add_epi32(luma, chroma), kNv12Shift);
}

// The four planes of one channel, each plane's luma term plus its pair's chroma term, shifted and
// saturated to bytes: the signed 16-bit pack cannot clip (the shifted sums lie within -258 .. 535)
// and the unsigned one then clamps to 0 .. 255.
KAV_TARGET_AVX2 KAV_X86_INLINE __m256i channel(const __m256i y[4], __m256i even, __m256i odd) {
  return _mm256_packus_epi16(_mm256_packs_epi32(shifted(y[0], even), shifted(y[1], even)),
                             _mm256_packs_epi32(shifted(y[2], odd), shifted(y[3], odd)));
}

using kav_arm_neon::detail::Interleave;

KAV_TARGET_AVX2 KAV_X86_INLINE void convert_row(const unsigned char* row, unsigned char* d, const ChromaTerms& e,
                                                const ChromaTerms& o, const Interleave& m) {
  const __m256i low = _mm256_set1_epi32(0xFF);
  const __m256i scale = _mm256_set1_epi32(kNv12Y);
  // max(0, Y - 16) for every byte at once.
  const __m256i luma =
      _mm256_subs_epu8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(row)), _mm256_set1_epi8(16));
  const __m256i y[4] = {_mm256_mullo_epi32(_mm256_and_si256(luma, low), scale),
                        _mm256_mullo_epi32(_mm256_and_si256(_mm256_srli_epi32(luma, 8), low), scale),
                        _mm256_mullo_epi32(_mm256_and_si256(_mm256_srli_epi32(luma, 16), low), scale),
                        _mm256_mullo_epi32(_mm256_srli_epi32(luma, 24), scale)};
  const __m256i b = channel(y, e.b, o.b);
  const __m256i g = channel(y, e.g, o.g);
  const __m256i r = channel(y, e.r, o.r);
  kav_arm_neon::detail::store_bgr_gathered(b, g, r, m, d);
}

KAV_TARGET_AVX2 KAV_X86_INLINE void convert_block(const unsigned char* y0, const unsigned char* y1,
                                                  const unsigned char* uv, unsigned char* d0, unsigned char* d1, int c,
                                                  const Interleave& m) {
  const __m256i low = _mm256_set1_epi32(0xFF);
  const __m256i pairs = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(uv + c));
  const ChromaTerms even =
      chroma_terms(_mm256_and_si256(pairs, low), _mm256_and_si256(_mm256_srli_epi32(pairs, 8), low));
  const ChromaTerms odd =
      chroma_terms(_mm256_and_si256(_mm256_srli_epi32(pairs, 16), low), _mm256_srli_epi32(pairs, 24));
  const std::ptrdiff_t o = 3 * static_cast<std::ptrdiff_t>(c);
  convert_row(y0 + c, d0 + o, even, odd, m);
  convert_row(y1 + c, d1 + o, even, odd, m);
}

}  // namespace

KAV_TARGET_AVX2 void nv12_rows_avx2(const unsigned char* y0, const unsigned char* y1, const unsigned char* uv,
                                    unsigned char* d0, unsigned char* d1, int begin, int end) {
  if (end - begin < kBlock) {
    nv12_rows_scalar(y0, y1, uv, d0, d1, begin, end);
    return;
  }
  // The packs leave column 4k + g at byte 4g + k: the interleave is loaded for that order.
  const Interleave m = kav_arm_neon::detail::load_interleave(kav_arm_neon::detail::kNv21BlendQuadOrder);
  int c = begin;
  for (; c + kBlock <= end; c += kBlock) convert_block(y0, y1, uv, d0, d1, c, m);
  // The last columns as a block ending at end, over columns already written: each pixel depends on
  // its own inputs alone, so they are written again with the same bytes.
  if (c < end) convert_block(y0, y1, uv, d0, d1, end - kBlock, m);
}

}  // namespace kav_kernels

#undef KAV_X86_INLINE

#endif
