#include "image/kernels/resize_rows_kernels.h"

#if defined(__x86_64__) || defined(__i386__)

#include <immintrin.h>

#include <cstring>

#include "image/kernels/kernel_targets.h"

namespace kav_kernels {

// 16 elements a step: the two taps' bytes widened and interleaved into 16-bit pairs, each pair
// multiplied by its two weights and added in one step (the sums stay below 2^20).
KAV_TARGET_AVX2 void blend_columns_avx2(const unsigned char* first, const unsigned char* second,
                                        const std::int32_t* weights, int count, std::int32_t* sums) {
  int i = 0;
  for (; i + 16 <= count; i += 16) {
    const __m256i a = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(first + i)));
    const __m256i b = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(second + i)));
    // Pairs of elements 0-3, 8-11 (low) and 4-7, 12-15 (high) by the lanes of the unpacks.
    const __m256i lo = _mm256_unpacklo_epi16(a, b);
    const __m256i hi = _mm256_unpackhi_epi16(a, b);
    const __m256i w0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(weights + i));
    const __m256i w1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(weights + i + 8));
    // Weights of elements 0-3, 8-11 and 4-7, 12-15, to match.
    const __m256i wlo = _mm256_permute2x128_si256(w0, w1, 0x20);
    const __m256i whi = _mm256_permute2x128_si256(w0, w1, 0x31);
    const __m256i slo = _mm256_madd_epi16(lo, wlo);
    const __m256i shi = _mm256_madd_epi16(hi, whi);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(sums + i), _mm256_permute2x128_si256(slo, shi, 0x20));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(sums + i + 8), _mm256_permute2x128_si256(slo, shi, 0x31));
  }
  blend_columns_scalar(first + i, second + i, weights + i, count - i, sums + i);
}

// A destination column a step, in 128-bit halves: its two pixels' bytes put side by side as 16-bit
// (first, second) pairs per channel and multiplied by the weights and added in one step; the fourth
// sum of each store (of bytes that count for nothing) is overwritten by the next column's.
KAV_TARGET_AVX2 void blend_taps_avx2(const unsigned char* row, const std::int32_t* offsets, const std::int32_t* weights,
                                     int count, std::int32_t* sums) {
  const __m128i pairs = _mm_setr_epi8(0, -1, 3, -1, 1, -1, 4, -1, 2, -1, 5, -1, -1, -1, -1, -1);
  int d = 0;
  for (; d + 1 < count; ++d) {
    const __m128i p = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + offsets[d]));
    const __m128i s = _mm_madd_epi16(_mm_shuffle_epi8(p, pairs), _mm_set1_epi32(weights[d]));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(sums + 3 * d), s);
  }
  blend_taps_scalar(row, offsets + d, weights + d, count - d, sums + 3 * d);
}

// A destination column a step for both rows, one in each 128-bit lane, weighed as blend_taps_avx2
// does.
KAV_TARGET_AVX2 void blend_taps_rows_avx2(const unsigned char* row0, const unsigned char* row1,
                                          const std::int32_t* offsets, const std::int32_t* weights, int count,
                                          std::int32_t* sums0, std::int32_t* sums1) {
  const __m256i pairs = _mm256_setr_epi8(0, -1, 3, -1, 1, -1, 4, -1, 2, -1, 5, -1, -1, -1, -1, -1,  //
                                         0, -1, 3, -1, 1, -1, 4, -1, 2, -1, 5, -1, -1, -1, -1, -1);
  int d = 0;
  for (; d + 1 < count; ++d) {
    const std::int32_t o = offsets[d];
    const __m256i p =
        _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(row0 + o))),
                                _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row1 + o)), 1);
    const __m256i s = _mm256_madd_epi16(_mm256_shuffle_epi8(p, pairs), _mm256_set1_epi32(weights[d]));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(sums0 + 3 * d), _mm256_castsi256_si128(s));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(sums1 + 3 * d), _mm256_extracti128_si256(s, 1));
  }
  blend_taps_rows_scalar(row0, row1, offsets + d, weights + d, count - d, sums0 + 3 * d, sums1 + 3 * d);
}

// A destination column a step, as blend_taps_avx2 weighs its two pixels once they are side by side:
// the first row's pixel in the low 4 bytes, the second's in the next 4.
KAV_TARGET_AVX2 void blend_across_avx2(const unsigned char* const* rows, std::ptrdiff_t stride, std::ptrdiff_t offset,
                                       const std::int32_t* weights, int count, std::int32_t* sums) {
  const __m128i pairs = _mm_setr_epi8(0, -1, 4, -1, 1, -1, 5, -1, 2, -1, 6, -1, -1, -1, -1, -1);
  int d = 0;
  for (; d + 1 < count; ++d) {
    const unsigned char* p = rows[d] + offset;
    std::int32_t a;
    std::int32_t b;
    std::memcpy(&a, p, 4);
    std::memcpy(&b, p + stride, 4);
    const __m128i q = _mm_unpacklo_epi32(_mm_cvtsi32_si128(a), _mm_cvtsi32_si128(b));
    const __m128i s = _mm_madd_epi16(_mm_shuffle_epi8(q, pairs), _mm_set1_epi32(weights[d]));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(sums + 3 * d), s);
  }
  blend_across_scalar(rows + d, stride, offset, weights + d, count - d, sums + 3 * d);
}

// A destination column a step: each row's two pixels (8 bytes read) interleaved with the other
// row's, the near pixel's pairs zero-extended into the low lane and the far one's into the high
// lane, so one multiply-add gives both pixels' sums; the fourth sum of each store is overwritten by
// the next column's.
KAV_TARGET_AVX2 void blend_across_pair_avx2(const unsigned char* const* rows, std::ptrdiff_t stride,
                                            std::ptrdiff_t offset, const std::int32_t* weights, int count,
                                            std::int32_t* near, std::int32_t* far) {
  const __m256i pairs = _mm256_setr_epi8(0, -1, 1, -1, 2, -1, 3, -1, 4, -1, 5, -1, -1, -1, -1, -1,  //
                                         6, -1, 7, -1, 8, -1, 9, -1, 10, -1, 11, -1, -1, -1, -1, -1);
  int d = 0;
  for (; d + 1 < count; ++d) {
    const unsigned char* p = rows[d] + offset;
    const __m128i a = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
    const __m128i b = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + stride));
    const __m256i both = _mm256_broadcastsi128_si256(_mm_unpacklo_epi8(a, b));
    const __m256i s = _mm256_madd_epi16(_mm256_shuffle_epi8(both, pairs), _mm256_set1_epi32(weights[d]));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(near + 3 * d), _mm256_castsi256_si128(s));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(far + 3 * d), _mm256_extracti128_si256(s, 1));
  }
  blend_across_pair_scalar(rows + d, stride, offset, weights + d, count - d, near + 3 * d, far + 3 * d);
}

namespace {

// 16 elements of the vertical pass as 16-bit values, in order.
KAV_TARGET_AVX2 inline __attribute__((always_inline)) __m256i blend16(const std::int32_t* first,
                                                                      const std::int32_t* second, __m256i w0,
                                                                      __m256i w1) {
  const __m256i a0 = _mm256_srai_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(first)), 4);
  const __m256i a1 = _mm256_srai_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(first + 8)), 4);
  const __m256i b0 = _mm256_srai_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(second)), 4);
  const __m256i b1 = _mm256_srai_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(second + 8)), 4);
  // The packs interleave the lanes (0-3, 8-11, 4-7, 12-15); the permute puts them back in order.
  const __m256i a = _mm256_permute4x64_epi64(_mm256_packs_epi32(a0, a1), 0xd8);
  const __m256i b = _mm256_permute4x64_epi64(_mm256_packs_epi32(b0, b1), 0xd8);
  const __m256i sum = _mm256_add_epi16(_mm256_mulhi_epi16(a, w0), _mm256_mulhi_epi16(b, w1));
  return _mm256_srai_epi16(_mm256_add_epi16(sum, _mm256_set1_epi16(2)), 2);
}

}  // namespace

KAV_TARGET_AVX2 void blend_rows_avx2(const std::int32_t* first, const std::int32_t* second, int w0, int w1, int count,
                                     unsigned char* out) {
  const __m256i v0 = _mm256_set1_epi16(static_cast<short>(w0));
  const __m256i v1 = _mm256_set1_epi16(static_cast<short>(w1));
  int i = 0;
  for (; i + 16 <= count; i += 16) {
    const __m256i v = blend16(first + i, second + i, v0, v1);
    const __m128i bytes = _mm_packus_epi16(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), bytes);
  }
  blend_rows_scalar(first + i, second + i, w0, w1, count - i, out + i);
}

KAV_TARGET_AVX2 void blend_rows_float_avx2(const std::int32_t* first, const std::int32_t* second, int w0, int w1,
                                           int count, float* out) {
  const __m256i v0 = _mm256_set1_epi16(static_cast<short>(w0));
  const __m256i v1 = _mm256_set1_epi16(static_cast<short>(w1));
  int i = 0;
  for (; i + 16 <= count; i += 16) {
    const __m256i v = blend16(first + i, second + i, v0, v1);
    const __m256i lo = _mm256_cvtepi16_epi32(_mm256_castsi256_si128(v));
    const __m256i hi = _mm256_cvtepi16_epi32(_mm256_extracti128_si256(v, 1));
    _mm256_storeu_ps(out + i, _mm256_cvtepi32_ps(lo));
    _mm256_storeu_ps(out + i + 8, _mm256_cvtepi32_ps(hi));
  }
  blend_rows_float_scalar(first + i, second + i, w0, w1, count - i, out + i);
}

}  // namespace kav_kernels

#endif
