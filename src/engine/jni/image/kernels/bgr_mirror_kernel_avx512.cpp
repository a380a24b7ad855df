#include "image/kernels/bgr_mirror_kernels.h"

#if defined(__x86_64__) || defined(__i386__)

#include <immintrin.h>

#include <cstddef>

#include "image/kernels/kernel_targets.h"

// GCC 12's AVX-512 intrinsics pass an unset "undefined" vector as the unused merge source of the
// permute builtin, which its flow analysis reports as uninitialized at every use.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

namespace kav_kernels {
namespace {

// 21 pixels (63 bytes) a step: one byte permute reverses their order.
struct ReverseIndex {
  alignas(64) unsigned char bytes[64];
  constexpr ReverseIndex() : bytes{} {
    for (int b = 0; b < 63; ++b) bytes[b] = static_cast<unsigned char>(3 * (20 - b / 3) + b % 3);
    bytes[63] = 63;
  }
};
constexpr ReverseIndex kReverse{};

}  // namespace

KAV_TARGET_AVX512 void mirror_pixels_avx512(const unsigned char* src, unsigned char* dst, int n) {
  const __m512i index = _mm512_load_si512(kReverse.bytes);
  const __mmask64 bytes63 = (1ull << 63) - 1;
  int i = 0;
  for (; i + 21 <= n; i += 21) {
    // dst pixels i .. i + 20 are src pixels n - 1 - i down to n - 21 - i.
    const unsigned char* s = src + 3 * static_cast<std::ptrdiff_t>(n - 21 - i);
    const __m512i block = _mm512_maskz_loadu_epi8(bytes63, s);
    _mm512_mask_storeu_epi8(dst + 3 * static_cast<std::ptrdiff_t>(i), bytes63, _mm512_permutexvar_epi8(index, block));
  }
  // The last 20 pixels or fewer: 8 at a time, then one at a time.
  _mm256_zeroupper();
  mirror_pixels_avx2(src, dst + 3 * static_cast<std::ptrdiff_t>(i), n - i);
}

}  // namespace kav_kernels

#endif
