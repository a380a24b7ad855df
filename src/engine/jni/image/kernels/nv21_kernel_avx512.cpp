#include "image/kernels/nv21_kernels.h"

#if defined(__x86_64__) || defined(__i386__)

#include <immintrin.h>

#include <cstddef>

#include "image/kernels/kernel_targets.h"

// GCC 12's AVX-512 intrinsics pass an unset "undefined" vector as the unused merge source of the
// shift and conversion builtins, which its flow analysis reports as uninitialized at every use.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

namespace kav_arm_neon {
namespace detail {
namespace {

// As the AVX2 kernel, with the four 128-bit lanes holding columns 0-15, 16-31, 32-47 and 48-63 of a
// 64-column block; every arithmetic operation and pack works within a lane.
struct ChromaTerms {
  __m512 rv, gu, gv, bu;
};

KAV_TARGET_AVX512 inline ChromaTerms chroma_terms(__m512i v_bytes, __m512i u_bytes) {
  const __m512 offset = _mm512_set1_ps(-128.0f);
  const __m512 v = _mm512_add_ps(_mm512_cvtepi32_ps(v_bytes), offset);
  const __m512 u = _mm512_add_ps(_mm512_cvtepi32_ps(u_bytes), offset);
  return {_mm512_mul_ps(v, _mm512_set1_ps(1.403f)), _mm512_mul_ps(u, _mm512_set1_ps(-0.344f)),
          _mm512_mul_ps(v, _mm512_set1_ps(-0.714f)), _mm512_mul_ps(u, _mm512_set1_ps(1.773f))};
}

KAV_TARGET_AVX512 inline __m512i to_bytes(__m512 a, __m512 b, __m512 c, __m512 d) {
  return _mm512_packus_epi16(_mm512_packs_epi32(_mm512_cvttps_epi32(a), _mm512_cvttps_epi32(b)),
                             _mm512_packs_epi32(_mm512_cvttps_epi32(c), _mm512_cvttps_epi32(d)));
}

// Byte permutations building the 192 output bytes of 64 pixels from the B, G and R vectors, in which
// column 16L + 4k + g sits at byte 16L + 4g + k (the order the lane-wise packs leave).
struct Interleave {
  // For output vector j: bg[j] picks B (index < 64) or G (index + 64) bytes, r[j] the R bytes at the
  // positions r_mask[j] marks.
  alignas(64) unsigned char bg[3][64];
  alignas(64) unsigned char r[3][64];
  unsigned long long r_mask[3];

  constexpr Interleave() : bg{}, r{}, r_mask{} {
    for (int j = 0; j < 3; ++j) {
      for (int b = 0; b < 64; ++b) {
        const int position = 64 * j + b;
        const int column = position / 3;
        const int channel = position % 3;
        const int lane = column / 16;
        const int within = column % 16;
        const int source = 16 * lane + 4 * (within % 4) + within / 4;
        bg[j][b] = static_cast<unsigned char>(channel == 1 ? source + 64 : source);
        r[j][b] = static_cast<unsigned char>(source);
        if (channel == 2) r_mask[j] |= 1ull << b;
      }
    }
  }
};

constexpr Interleave kInterleave{};

struct Permutes {
  __m512i bg[3];
  __m512i r[3];
  __mmask64 r_mask[3];
};

KAV_TARGET_AVX512 inline void convert_row64(const unsigned char* y, unsigned char* d, const ChromaTerms& e,
                                            const ChromaTerms& o, const Permutes& p) {
  const __m512i low = _mm512_set1_epi32(0xFF);
  const __m512i luma = _mm512_loadu_si512(y);
  const __m512 y0 = _mm512_cvtepi32_ps(_mm512_and_si512(luma, low));
  const __m512 y1 = _mm512_cvtepi32_ps(_mm512_and_si512(_mm512_srli_epi32(luma, 8), low));
  const __m512 y2 = _mm512_cvtepi32_ps(_mm512_and_si512(_mm512_srli_epi32(luma, 16), low));
  const __m512 y3 = _mm512_cvtepi32_ps(_mm512_srli_epi32(luma, 24));

  const __m512i r =
      to_bytes(_mm512_add_ps(e.rv, y0), _mm512_add_ps(e.rv, y1), _mm512_add_ps(o.rv, y2), _mm512_add_ps(o.rv, y3));
  const __m512i g =
      to_bytes(_mm512_add_ps(_mm512_add_ps(e.gu, y0), e.gv), _mm512_add_ps(_mm512_add_ps(e.gu, y1), e.gv),
               _mm512_add_ps(_mm512_add_ps(o.gu, y2), o.gv), _mm512_add_ps(_mm512_add_ps(o.gu, y3), o.gv));
  const __m512i b =
      to_bytes(_mm512_add_ps(e.bu, y0), _mm512_add_ps(e.bu, y1), _mm512_add_ps(o.bu, y2), _mm512_add_ps(o.bu, y3));

  for (int j = 0; j < 3; ++j) {
    const __m512i bg = _mm512_permutex2var_epi8(b, p.bg[j], g);
    _mm512_storeu_si512(d + 64 * j, _mm512_mask_permutexvar_epi8(bg, p.r_mask[j], p.r[j], r));
  }
}

struct BlockChroma {
  ChromaTerms even, odd;
};

KAV_TARGET_AVX512 inline BlockChroma block_chroma(const unsigned char* vu) {
  const __m512i low = _mm512_set1_epi32(0xFF);
  const __m512i pairs = _mm512_loadu_si512(vu);
  return {chroma_terms(_mm512_and_si512(pairs, low), _mm512_and_si512(_mm512_srli_epi32(pairs, 8), low)),
          chroma_terms(_mm512_and_si512(_mm512_srli_epi32(pairs, 16), low), _mm512_srli_epi32(pairs, 24))};
}

KAV_TARGET_AVX512 inline Permutes load_permutes() {
  Permutes p;
  for (int j = 0; j < 3; ++j) {
    p.bg[j] = _mm512_load_si512(kInterleave.bg[j]);
    p.r[j] = _mm512_load_si512(kInterleave.r[j]);
    p.r_mask[j] = kInterleave.r_mask[j];
  }
  return p;
}

}  // namespace

KAV_TARGET_AVX512 void nv21_single_rows_avx512(const unsigned char* y0, const unsigned char* y1,
                                               const unsigned char* vu, unsigned char* d0, unsigned char* d1, int begin,
                                               int end) {
  const Permutes p = load_permutes();
  int c = begin;
  for (; c + 64 <= end; c += 64) {
    const BlockChroma t = block_chroma(vu + c);
    const std::ptrdiff_t o = 3 * static_cast<std::ptrdiff_t>(c);
    convert_row64(y0 + c, d0 + o, t.even, t.odd, p);
    convert_row64(y1 + c, d1 + o, t.even, t.odd, p);
  }
  if (c < end) {
    // The last 16 to 48 columns.
    _mm256_zeroupper();
    nv21_single_rows_avx2(y0, y1, vu, d0, d1, c, end);
  }
}

KAV_TARGET_AVX512 void nv21_single_row_avx512(const unsigned char* y, const unsigned char* vu, unsigned char* d,
                                              int begin, int end) {
  const Permutes p = load_permutes();
  int c = begin;
  for (; c + 64 <= end; c += 64) {
    const BlockChroma t = block_chroma(vu + c);
    convert_row64(y + c, d + 3 * static_cast<std::ptrdiff_t>(c), t.even, t.odd, p);
  }
  if (c < end) {
    _mm256_zeroupper();
    nv21_single_row_avx2(y, vu, d, c, end);
  }
}

}  // namespace detail
}  // namespace kav_arm_neon

#endif
