#include "image/kernels/bgr_mirror_kernels.h"

#if defined(__x86_64__) || defined(__i386__)

#include <immintrin.h>

#include <cstddef>

#include "image/kernels/kernel_targets.h"

namespace kav_kernels {

// 8 pixels (24 bytes) a step, read as the 32 bytes that end with them so that nothing past the row
// is touched: one dword permute puts source pixels 4-7 in the low lane and 0-3 in the high one, one
// in-lane byte shuffle reverses each four. The two 16-byte stores each carry 4 spare bytes, which
// land on destination pixels written later (the next step or the scalar end, at least 3 pixels
// since a step needs 3 source pixels before its own).
KAV_TARGET_AVX2 void mirror_pixels_avx2(const unsigned char* src, unsigned char* dst, int n) {
  const __m256i lanes = _mm256_setr_epi32(5, 6, 7, 7, 2, 3, 4, 4);
  const __m256i reverse4 = _mm256_setr_epi8(9, 10, 11, 6, 7, 8, 3, 4, 5, 0, 1, 2, -1, -1, -1, -1, 9, 10, 11, 6, 7, 8, 3,
                                            4, 5, 0, 1, 2, -1, -1, -1, -1);
  int i = 0;
  for (; n - 8 - i >= 3; i += 8) {
    // dst pixels i .. i + 7 are src pixels n - 1 - i down to n - 8 - i.
    const unsigned char* s = src + 3 * static_cast<std::ptrdiff_t>(n - 8 - i);
    const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s - 8));
    const __m256i v = _mm256_shuffle_epi8(_mm256_permutevar8x32_epi32(bytes, lanes), reverse4);
    unsigned char* d = dst + 3 * static_cast<std::ptrdiff_t>(i);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm256_castsi256_si128(v));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 12), _mm256_extracti128_si256(v, 1));
  }
  mirror_pixels_scalar(src, dst + 3 * static_cast<std::ptrdiff_t>(i), n - i);
}

}  // namespace kav_kernels

#endif
