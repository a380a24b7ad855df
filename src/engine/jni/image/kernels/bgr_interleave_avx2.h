#pragma once

// The AVX2 form of the BGR interleave of nv21_bgr_blend_interleave.h, shared by the row kernels
// that make BGR pixels: three channel vectors of 32 columns (16 a 128-bit lane) out to their 96
// bytes, one shuffle per channel and two blends per output vector. Kernel-private: include only from
// a kernel file built for AVX2.
#if defined(__x86_64__) || defined(__i386__)

#include <immintrin.h>

#include "image/kernels/kernel_targets.h"
#include "image/kernels/nv21_bgr_blend_interleave.h"

namespace kav_arm_neon {
namespace detail {
namespace {

struct Interleave {
  __m256i gather[3];  // for channel vectors in the order the table was made for
  __m256i take_g[3], take_r[3];
};

KAV_TARGET_AVX2 inline __m256i broadcast16(const unsigned char* bytes) {
  return _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(bytes)));
}

KAV_TARGET_AVX2 inline Interleave load_interleave(const Nv21BgrBlendInterleave& t = kNv21BlendColumnOrder) {
  return {{broadcast16(t.gather[0]), broadcast16(t.gather[1]), broadcast16(t.gather[2])},
          {broadcast16(t.take_g[0]), broadcast16(t.take_g[1]), broadcast16(t.take_g[2])},
          {broadcast16(t.take_r[0]), broadcast16(t.take_r[1]), broadcast16(t.take_r[2])}};
}

// The channel vectors after their gather shuffles, out to 96 bytes of BGR.
KAV_TARGET_AVX2 inline void store_bgr(__m256i b, __m256i g, __m256i r, const Interleave& m, unsigned char* d) {
  const __m256i out0 = _mm256_blendv_epi8(_mm256_blendv_epi8(b, g, m.take_g[0]), r, m.take_r[0]);
  const __m256i out1 = _mm256_blendv_epi8(_mm256_blendv_epi8(b, g, m.take_g[1]), r, m.take_r[1]);
  const __m256i out2 = _mm256_blendv_epi8(_mm256_blendv_epi8(b, g, m.take_g[2]), r, m.take_r[2]);
  // Lane 0 of out0..out2 is the first 48 bytes, lane 1 the next 48.
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), _mm256_permute2x128_si256(out0, out1, 0x20));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + 32), _mm256_permute2x128_si256(out2, out0, 0x30));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + 64), _mm256_permute2x128_si256(out1, out2, 0x31));
}

// Channel vectors in the order m was loaded for, gathered and out to 96 bytes of BGR.
KAV_TARGET_AVX2 inline void store_bgr_gathered(__m256i b, __m256i g, __m256i r, const Interleave& m, unsigned char* d) {
  store_bgr(_mm256_shuffle_epi8(b, m.gather[0]), _mm256_shuffle_epi8(g, m.gather[1]),
            _mm256_shuffle_epi8(r, m.gather[2]), m, d);
}

}  // namespace
}  // namespace detail
}  // namespace kav_arm_neon

#endif
