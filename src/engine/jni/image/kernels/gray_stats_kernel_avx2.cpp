#include "image/kernels/gray_stats_kernels.h"

#if defined(__x86_64__) || defined(__i386__)

#include <immintrin.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "image/kernels/kernel_targets.h"

namespace kav_kernels {
namespace {

// The gray sums are kept in 32-bit lanes, each taking one value of at most 255 per step of 8
// pixels, and moved into 64 bits after every chunk: a chunk's lane sums stay far below 2^32.
constexpr int kChunk = 1 << 20;
static_assert(static_cast<std::uint64_t>(kChunk / 8) * 255 < (std::uint64_t{1} << 32), "lane sums would overflow");

// Byte shuffles of 4 pixels per 128-bit lane into 16-bit pairs (b, g) and (r, 0): the low lane
// holds pixels 0-3 from its first byte, the high lane pixels 4-7 from its fifth (it is loaded 8
// bytes on, so that the 8 pixels are read and nothing after them). -1 clears a byte.
#define KAV_BG(o) (o), -1, (o) + 1, -1, (o) + 3, -1, (o) + 4, -1, (o) + 6, -1, (o) + 7, -1, (o) + 9, -1, (o) + 10, -1
#define KAV_R(o) (o) + 2, -1, -1, -1, (o) + 5, -1, -1, -1, (o) + 8, -1, -1, -1, (o) + 11, -1, -1, -1

struct Constants {
  __m256i bg_index;
  __m256i r_index;
  __m256i bg_weights;
  __m256i r_weights;
  __m256i one_high;
  __m256i dark_max;
};

KAV_TARGET_AVX2 inline __attribute__((always_inline)) Constants constants() {
  return Constants{
      _mm256_setr_epi8(KAV_BG(0), KAV_BG(4)),
      _mm256_setr_epi8(KAV_R(0), KAV_R(4)),
      _mm256_set1_epi32(kGrayWeightB | (kGrayWeightG << 16)),
      // The r pair is (r, 1): its second weight is the rounding term.
      _mm256_set1_epi32(kGrayWeightR | ((1 << (kGrayShift - 1)) << 16)),
      _mm256_set1_epi32(1 << 16),
      _mm256_set1_epi32(static_cast<int>(kDarkGrayMax)),
  };
}

#undef KAV_BG
#undef KAV_R

// The gray values of the 8 pixels at p, one per 32-bit lane.
KAV_TARGET_AVX2 inline __attribute__((always_inline)) __m256i gray8(const unsigned char* p, const Constants& k) {
  const __m256i v =
      _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))),
                              _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 8)), 1);
  const __m256i bg = _mm256_madd_epi16(_mm256_shuffle_epi8(v, k.bg_index), k.bg_weights);
  const __m256i r = _mm256_madd_epi16(_mm256_or_si256(_mm256_shuffle_epi8(v, k.r_index), k.one_high), k.r_weights);
  return _mm256_srli_epi32(_mm256_add_epi32(bg, r), kGrayShift);
}

KAV_TARGET_AVX2 inline __attribute__((always_inline)) std::uint64_t lane_total(__m256i v) {
  alignas(32) std::uint32_t lanes[8];
  _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), v);
  std::uint64_t total = 0;
  for (std::uint32_t lane : lanes) total += lane;
  return total;
}

}  // namespace

KAV_TARGET_AVX2 GrayStats gray_stats_avx2(const unsigned char* bgr, int n) {
  const Constants k = constants();
  GrayStats stats{0, 0};
  int i = 0;
  while (n - i >= 8) {
    const int end = i + (std::min(n - i, kChunk) & ~7);
    // Each lane counts its bright pixels down by one (a compare's true is -1).
    __m256i bright = _mm256_setzero_si256();
    __m256i sum = _mm256_setzero_si256();
    for (; i < end; i += 8) {
      const __m256i gray = gray8(bgr + 3 * static_cast<std::ptrdiff_t>(i), k);
      bright = _mm256_sub_epi32(bright, _mm256_cmpgt_epi32(gray, k.dark_max));
      sum = _mm256_add_epi32(sum, gray);
    }
    stats.bright += lane_total(bright);
    stats.sum += lane_total(sum);
  }
  const GrayStats tail = gray_stats_scalar(bgr + 3 * static_cast<std::ptrdiff_t>(i), n - i);
  stats.bright += tail.bright;
  stats.sum += tail.sum;
  return stats;
}

}  // namespace kav_kernels

#endif
