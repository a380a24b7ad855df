#include "image/kernels/pixel_transpose_kernels.h"

#if defined(__x86_64__) || defined(__i386__)

#include <immintrin.h>

#include "image/kernels/kernel_targets.h"
#include "image/kernels/pixel_transpose_block8_x86.h"

namespace kav_kernels {
namespace {

// The byte and word indices of the 16 x 16 transpose: 16 pixels widened to 32-bit words and back,
// and per stage s = 8, 4, 2, 1 the two word permutes that swap bit s of the row and the column
// numbers between rows i and i + s (i without bit s): after the four stages, row k is column k.
struct Transpose16Index {
  alignas(64) unsigned char widen[64];
  alignas(64) unsigned char narrow[64];
  alignas(64) int low[4][16];
  alignas(64) int high[4][16];
  constexpr Transpose16Index() : widen{}, narrow{}, low{}, high{} {
    for (int b = 0; b < 64; ++b) {
      widen[b] = static_cast<unsigned char>(b % 4 == 3 ? 0 : 3 * (b / 4) + b % 4);
      narrow[b] = static_cast<unsigned char>(b < 48 ? 4 * (b / 3) + b % 3 : 0);
    }
    for (int stage = 0; stage < 4; ++stage) {
      const int s = 8 >> stage;
      for (int k = 0; k < 16; ++k) {
        const int group = k / (2 * s) * 2 * s;
        const int p = k % (2 * s);
        // Indices from 16 take the words of row i + s.
        low[stage][k] = p < s ? group + p : 16 + group + p - s;
        high[stage][k] = p < s ? group + s + p : 16 + group + p;
      }
    }
  }
};
constexpr Transpose16Index kTranspose16{};

// 16 x 16 pixels: each source row (48 bytes, read with a mask, nothing past them) widened to 16
// words by one byte permute, the words transposed in four stages of two-register permutes, each
// row narrowed back and written with a 48-byte mask.
KAV_TARGET_AVX512 void block16_avx512(const unsigned char* src, std::ptrdiff_t src_step, unsigned char* dst,
                                      std::ptrdiff_t dst_step) {
  const __mmask64 bytes48 = (1ull << 48) - 1;
  // The zero-masking form with every lane kept: GCC 12 warns of the merging form's unset source.
  const __mmask64 all = ~0ull;
  const __m512i widen = _mm512_load_si512(kTranspose16.widen);
  __m512i r[16];
#pragma GCC unroll 16
  for (int j = 0; j < 16; ++j) {
    r[j] = _mm512_maskz_permutexvar_epi8(all, widen, _mm512_maskz_loadu_epi8(bytes48, src + j * src_step));
  }
#pragma GCC unroll 4
  for (int stage = 0; stage < 4; ++stage) {
    const int s = 8 >> stage;
    const __m512i low = _mm512_load_si512(kTranspose16.low[stage]);
    const __m512i high = _mm512_load_si512(kTranspose16.high[stage]);
#pragma GCC unroll 16
    for (int i = 0; i < 16; ++i) {
      if ((i & s) != 0) continue;
      const __m512i a = r[i];
      const __m512i b = r[i + s];
      r[i] = _mm512_permutex2var_epi32(a, low, b);
      r[i + s] = _mm512_permutex2var_epi32(a, high, b);
    }
  }
  const __m512i narrow = _mm512_load_si512(kTranspose16.narrow);
#pragma GCC unroll 16
  for (int k = 0; k < 16; ++k) {
    _mm512_mask_storeu_epi8(dst + k * dst_step, bytes48, _mm512_maskz_permutexvar_epi8(all, narrow, r[k]));
  }
}

KAV_TARGET_AVX512 void block8_avx512(const unsigned char* src, std::ptrdiff_t src_step, unsigned char* dst,
                                     std::ptrdiff_t dst_step) {
  x86::transpose_block8(src, src_step, dst, dst_step);
}

// What the 16 x 16 blocks leave: 8 x 8 blocks, then single pixels.
void transpose_by_8(const unsigned char* src, std::ptrdiff_t src_step, unsigned char* dst, std::ptrdiff_t dst_step,
                    int rows, int cols) {
  transpose_in_blocks(8, block8_avx512, transpose_pixels_scalar, src, src_step, dst, dst_step, rows, cols);
}

}  // namespace

void transpose_pixels_avx512(const unsigned char* src, std::ptrdiff_t src_step, unsigned char* dst,
                             std::ptrdiff_t dst_step, int rows, int cols) {
  transpose_in_blocks(16, block16_avx512, transpose_by_8, src, src_step, dst, dst_step, rows, cols);
}

}  // namespace kav_kernels

#endif
