#pragma once

// The 8 x 8 block of the x86 transpose paths, inlined into each: built once for AVX2, and once
// inside the AVX-512 path, where the same instructions get 32 registers and nothing spills.

#if defined(__x86_64__) || defined(__i386__)

#include <immintrin.h>

#include <cstddef>

#include "image/kernels/kernel_targets.h"

namespace kav_kernels {
namespace x86 {

// 24 bytes as a 16-byte and an 8-byte store (masked stores are slow on some processors).
KAV_TARGET_AVX2 __attribute__((always_inline)) inline void store24(unsigned char* d, __m256i v) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm256_castsi256_si128(v));
  _mm_storel_epi64(reinterpret_cast<__m128i*>(d + 16), _mm256_extracti128_si256(v, 1));
}

// Source row j (8 pixels from src + j * src_step) becomes the pixel column j of the 8 destination
// rows dst + k * dst_step; 8 bytes past each source row are read. The pixels as 32-bit words (three
// bytes and a spare), transposed by the usual unpack ladder, and packed back to three bytes a pixel.
// The loops are unrolled so that the 16 blocks stay in registers; with the 16 vector registers of
// AVX2 some still spill to the stack, with the 32 of AVX-512 none do.
KAV_TARGET_AVX2 __attribute__((always_inline)) inline void transpose_block8(const unsigned char* src,
                                                                            std::ptrdiff_t src_step, unsigned char* dst,
                                                                            std::ptrdiff_t dst_step) {
  // Pixels 0-3 from bytes 0-11 in the low lane, 4-7 from bytes 12-23 in the high lane.
  const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 3, 4, 5, 6);
  const __m256i widen = _mm256_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1, 0, 1, 2, -1, 3, 4, 5, -1,
                                         6, 7, 8, -1, 9, 10, 11, -1);
  const __m256i narrow = _mm256_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1, 0, 1, 2, 4, 5, 6, 8,
                                          9, 10, 12, 13, 14, -1, -1, -1, -1);
  const __m256i join = _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 7, 7);
  __m256i r[8];
#pragma GCC unroll 8
  for (int j = 0; j < 8; ++j) {
    const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + j * src_step));
    r[j] = _mm256_shuffle_epi8(_mm256_permutevar8x32_epi32(bytes, lanes), widen);
  }
  __m256i t[8];
#pragma GCC unroll 8
  for (int j = 0; j < 8; j += 2) {
    t[j] = _mm256_unpacklo_epi32(r[j], r[j + 1]);
    t[j + 1] = _mm256_unpackhi_epi32(r[j], r[j + 1]);
  }
  __m256i u[8];
#pragma GCC unroll 8
  for (int j = 0; j < 8; j += 4) {
    u[j] = _mm256_unpacklo_epi64(t[j], t[j + 2]);
    u[j + 1] = _mm256_unpackhi_epi64(t[j], t[j + 2]);
    u[j + 2] = _mm256_unpacklo_epi64(t[j + 1], t[j + 3]);
    u[j + 3] = _mm256_unpackhi_epi64(t[j + 1], t[j + 3]);
  }
#pragma GCC unroll 8
  for (int k = 0; k < 4; ++k) {
    const __m256i low = _mm256_permute2x128_si256(u[k], u[k + 4], 0x20);
    const __m256i high = _mm256_permute2x128_si256(u[k], u[k + 4], 0x31);
    store24(dst + k * dst_step, _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(low, narrow), join));
    store24(dst + (k + 4) * dst_step, _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(high, narrow), join));
  }
}

}  // namespace x86
}  // namespace kav_kernels

#endif
