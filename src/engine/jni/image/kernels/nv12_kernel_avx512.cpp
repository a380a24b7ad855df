#include "image/kernels/nv12_kernels.h"

#if defined(__x86_64__) || defined(__i386__)

#include <immintrin.h>

#include <cstddef>

#include "image/kernels/kernel_targets.h"

// GCC 12's AVX-512 intrinsics pass an unset "undefined" vector as the unused merge source of the
// shift and conversion builtins, which its flow analysis reports as uninitialized at every use.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

// GCC otherwise keeps the row conversion a call in the block loop, its vectors going through the
// stack.
#define KAV_X86_INLINE __attribute__((always_inline)) inline

namespace kav_kernels {
namespace {

constexpr int kBlock = 64;

// The AVX2 kernel's planes, four 128-bit quarters wide: after the packs, column 16q + 4k + g of a
// block sits at byte 16q + 4g + k of each channel vector.
struct ChromaTerms {
  __m512i r, g, b;
};

KAV_TARGET_AVX512 KAV_X86_INLINE ChromaTerms chroma_terms(__m512i u_bytes, __m512i v_bytes) {
  const __m512i bias = _mm512_set1_epi32(128);
  const __m512i half = _mm512_set1_epi32(kNv12Half);
  const __m512i u = _mm512_sub_epi32(u_bytes, bias);
  const __m512i v = _mm512_sub_epi32(v_bytes, bias);
  return {_mm512_add_epi32(half, _mm512_mullo_epi32(v, _mm512_set1_epi32(kNv12VR))),
          _mm512_add_epi32(_mm512_add_epi32(half, _mm512_mullo_epi32(v, _mm512_set1_epi32(kNv12VG))),
                           _mm512_mullo_epi32(u, _mm512_set1_epi32(kNv12UG))),
          _mm512_add_epi32(half, _mm512_mullo_epi32(u, _mm512_set1_epi32(kNv12UB)))};
}

KAV_TARGET_AVX512 KAV_X86_INLINE __m512i shifted(__m512i luma, __m512i chroma) {
  return _mm512_srai_epi32(_mm512_add_epi32(luma, chroma), kNv12Shift);
}

KAV_TARGET_AVX512 KAV_X86_INLINE __m512i channel(const __m512i y[4], __m512i even, __m512i odd) {
  return _mm512_packus_epi16(_mm512_packs_epi32(shifted(y[0], even), shifted(y[1], even)),
                             _mm512_packs_epi32(shifted(y[2], odd), shifted(y[3], odd)));
}

// Output byte p of a block's 192 is channel p % 3 of column p / 3. Each 64-byte output vector takes
// its B and G bytes with one two-source permute and lays the R bytes over them with a masked one.
struct OutputPermutes {
  alignas(64) unsigned char blue_green[3][64];  // B byte i as i, G byte i as 64 + i
  alignas(64) unsigned char red[3][64];
  unsigned long long red_lanes[3];

  static constexpr int byte_of(int column) { return 16 * (column / 16) + 4 * (column % 4) + (column % 16) / 4; }

  constexpr OutputPermutes() : blue_green{}, red{}, red_lanes{} {
    for (int p = 0; p < 3 * kBlock; ++p) {
      const int vector = p / 64;
      const int lane = p % 64;
      const int source = byte_of(p / 3);
      blue_green[vector][lane] = static_cast<unsigned char>(p % 3 == 1 ? 64 + source : source);
      red[vector][lane] = static_cast<unsigned char>(source);
      if (p % 3 == 2) red_lanes[vector] |= 1ull << lane;
    }
  }
};

constexpr OutputPermutes kPermutes{};

struct Permutes {
  __m512i blue_green[3], red[3];
  __mmask64 red_lanes[3];
};

KAV_TARGET_AVX512 KAV_X86_INLINE void convert_row(const unsigned char* row, unsigned char* d, const ChromaTerms& e,
                                                  const ChromaTerms& o, const Permutes& p) {
  const __m512i low = _mm512_set1_epi32(0xFF);
  const __m512i scale = _mm512_set1_epi32(kNv12Y);
  const __m512i luma = _mm512_subs_epu8(_mm512_loadu_si512(row), _mm512_set1_epi8(16));
  const __m512i y[4] = {_mm512_mullo_epi32(_mm512_and_si512(luma, low), scale),
                        _mm512_mullo_epi32(_mm512_and_si512(_mm512_srli_epi32(luma, 8), low), scale),
                        _mm512_mullo_epi32(_mm512_and_si512(_mm512_srli_epi32(luma, 16), low), scale),
                        _mm512_mullo_epi32(_mm512_srli_epi32(luma, 24), scale)};
  const __m512i b = channel(y, e.b, o.b);
  const __m512i g = channel(y, e.g, o.g);
  const __m512i r = channel(y, e.r, o.r);
  for (int j = 0; j < 3; ++j) {
    const __m512i blue_green = _mm512_permutex2var_epi8(b, p.blue_green[j], g);
    _mm512_storeu_si512(d + 64 * j, _mm512_mask_permutexvar_epi8(blue_green, p.red_lanes[j], p.red[j], r));
  }
}

KAV_TARGET_AVX512 KAV_X86_INLINE void convert_block(const unsigned char* y0, const unsigned char* y1,
                                                    const unsigned char* uv, unsigned char* d0, unsigned char* d1,
                                                    int c, const Permutes& p) {
  const __m512i low = _mm512_set1_epi32(0xFF);
  const __m512i pairs = _mm512_loadu_si512(uv + c);
  const ChromaTerms even =
      chroma_terms(_mm512_and_si512(pairs, low), _mm512_and_si512(_mm512_srli_epi32(pairs, 8), low));
  const ChromaTerms odd =
      chroma_terms(_mm512_and_si512(_mm512_srli_epi32(pairs, 16), low), _mm512_srli_epi32(pairs, 24));
  const std::ptrdiff_t o = 3 * static_cast<std::ptrdiff_t>(c);
  convert_row(y0 + c, d0 + o, even, odd, p);
  convert_row(y1 + c, d1 + o, even, odd, p);
}

}  // namespace

KAV_TARGET_AVX512 void nv12_rows_avx512(const unsigned char* y0, const unsigned char* y1, const unsigned char* uv,
                                        unsigned char* d0, unsigned char* d1, int begin, int end) {
  if (end - begin < kBlock) {
    nv12_rows_avx2(y0, y1, uv, d0, d1, begin, end);
    return;
  }
  Permutes p;
  for (int j = 0; j < 3; ++j) {
    p.blue_green[j] = _mm512_load_si512(kPermutes.blue_green[j]);
    p.red[j] = _mm512_load_si512(kPermutes.red[j]);
    p.red_lanes[j] = kPermutes.red_lanes[j];
  }
  int c = begin;
  for (; c + kBlock <= end; c += kBlock) convert_block(y0, y1, uv, d0, d1, c, p);
  // As in the AVX2 kernel, the last columns as a block ending at end.
  if (c < end) convert_block(y0, y1, uv, d0, d1, end - kBlock, p);
}

}  // namespace kav_kernels

#undef KAV_X86_INLINE

#endif
