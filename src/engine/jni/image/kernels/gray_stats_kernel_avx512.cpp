#include "image/kernels/gray_stats_kernels.h"

#if defined(__x86_64__) || defined(__i386__)

#include <immintrin.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "image/kernels/kernel_targets.h"

// GCC 12's AVX-512 intrinsics pass an unset "undefined" vector as the unused merge source of the
// permute builtin, which its flow analysis reports as uninitialized at every use.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

namespace kav_kernels {
namespace {

// As on the AVX2 path: 32-bit lane sums, one value of at most 255 per lane and step of 16 pixels,
// moved into 64 bits after every chunk.
constexpr int kChunk = 1 << 20;
static_assert(static_cast<std::uint64_t>(kChunk / 16) * 255 < (std::uint64_t{1} << 32), "lane sums would overflow");

// Byte permutes of 16 pixels (48 bytes) into one 32-bit lane each, as 16-bit pairs (b, g) and
// (r, 0); the masks clear the bytes that are not taken.
struct Indices {
  alignas(64) unsigned char bg[64];
  alignas(64) unsigned char r[64];
  constexpr Indices() : bg{}, r{} {
    for (int p = 0; p < 16; ++p) {
      bg[4 * p] = static_cast<unsigned char>(3 * p);
      bg[4 * p + 2] = static_cast<unsigned char>(3 * p + 1);
      r[4 * p] = static_cast<unsigned char>(3 * p + 2);
    }
  }
};
constexpr Indices kIndices{};
constexpr __mmask64 kBgBytes = 0x5555555555555555ull;
constexpr __mmask64 kRBytes = 0x1111111111111111ull;

}  // namespace

KAV_TARGET_AVX512 GrayStats gray_stats_avx512(const unsigned char* bgr, int n) {
  const __m512i bg_index = _mm512_load_si512(kIndices.bg);
  const __m512i r_index = _mm512_load_si512(kIndices.r);
  const __m512i bg_weights = _mm512_set1_epi32(kGrayWeightB | (kGrayWeightG << 16));
  // The r pair is (r, 1): its second weight is the rounding term.
  const __m512i r_weights = _mm512_set1_epi32(kGrayWeightR | ((1 << (kGrayShift - 1)) << 16));
  const __m512i one_high = _mm512_set1_epi32(1 << 16);
  const __m512i dark_max = _mm512_set1_epi32(static_cast<int>(kDarkGrayMax));
  GrayStats stats{0, 0};
  int i = 0;
  while (i < n) {
    const int end = i + std::min(n - i, kChunk);
    __m512i sum = _mm512_setzero_si512();
    for (; i < end; i += 16) {
      // The last step of a run reads only its remaining pixels; the cleared bytes beyond them
      // give gray 0, which adds nothing and is not bright.
      const int count = std::min(end - i, 16);
      const __mmask64 bytes = count == 16 ? (1ull << 48) - 1 : (1ull << (3 * count)) - 1;
      const __m512i v = _mm512_maskz_loadu_epi8(bytes, bgr + 3 * static_cast<std::ptrdiff_t>(i));
      const __m512i bg = _mm512_madd_epi16(_mm512_maskz_permutexvar_epi8(kBgBytes, bg_index, v), bg_weights);
      const __m512i r =
          _mm512_madd_epi16(_mm512_or_si512(_mm512_maskz_permutexvar_epi8(kRBytes, r_index, v), one_high), r_weights);
      const __m512i gray = _mm512_srli_epi32(_mm512_add_epi32(bg, r), kGrayShift);
      stats.bright += static_cast<std::uint64_t>(__builtin_popcount(_mm512_cmpgt_epu32_mask(gray, dark_max)));
      sum = _mm512_add_epi32(sum, gray);
    }
    // At most 2^20 values of 255 in all: the int total is exact.
    stats.sum += static_cast<std::uint32_t>(_mm512_reduce_add_epi32(sum));
  }
  return stats;
}

}  // namespace kav_kernels

#endif
