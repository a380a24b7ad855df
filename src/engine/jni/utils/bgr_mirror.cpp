#include "utils/bgr_mirror.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
// GCC 12's AVX-512 intrinsics pass an unset "undefined" vector as the unused merge source of the
// permute builtin, which its flow analysis reports as uninitialized at every use.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#endif
#if defined(__aarch64__)
#include <arm_neon.h>
#endif

namespace {

// 4-byte moves for all but the last pixel (each spills one byte into the next destination pixel,
// which is written right after).
void mirror_scalar(const unsigned char* src, unsigned char* dst, int n) {
  const unsigned char* s = src + 3 * static_cast<std::ptrdiff_t>(n - 1);
  for (int i = 0; i + 1 < n; ++i, s -= 3, dst += 3) {
    std::uint32_t v;
    std::memcpy(&v, s - 1, 4);  // the pixel and the byte before it, which is still inside src
    v >>= 8;
    std::memcpy(dst, &v, 4);
  }
  if (n > 0) std::memcpy(dst, s, 3);
}

#if defined(__x86_64__) || defined(__i386__)
#define KAV_TARGET_VBMI __attribute__((target("avx512f,avx512bw,avx512vbmi")))

// 21 pixels (63 bytes) a step: one byte permute reverses their order.
struct ReverseIndex {
  alignas(64) unsigned char bytes[64];
  constexpr ReverseIndex() : bytes{} {
    for (int b = 0; b < 63; ++b) bytes[b] = static_cast<unsigned char>(3 * (20 - b / 3) + b % 3);
    bytes[63] = 63;
  }
};
constexpr ReverseIndex kReverse{};

KAV_TARGET_VBMI void mirror_vbmi(const unsigned char* src, unsigned char* dst, int n) {
  const __m512i index = _mm512_load_si512(kReverse.bytes);
  const __mmask64 bytes63 = (1ull << 63) - 1;
  int i = 0;
  for (; i + 21 <= n; i += 21) {
    // dst pixels i .. i + 20 are src pixels n - 1 - i down to n - 21 - i.
    const unsigned char* s = src + 3 * static_cast<std::ptrdiff_t>(n - 21 - i);
    const __m512i block = _mm512_maskz_loadu_epi8(bytes63, s);
    _mm512_mask_storeu_epi8(dst + 3 * static_cast<std::ptrdiff_t>(i), bytes63, _mm512_permutexvar_epi8(index, block));
  }
  mirror_scalar(src, dst + 3 * static_cast<std::ptrdiff_t>(i), n - i);
}

using MirrorFn = void (*)(const unsigned char*, unsigned char*, int);

MirrorFn fastest_mirror() {
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vbmi")) {
    return mirror_vbmi;
  }
  return mirror_scalar;
}
#endif

#if defined(__aarch64__)
// 16 pixels a step: deinterleaved into B, G, R, each reversed, interleaved again.
void mirror_neon(const unsigned char* src, unsigned char* dst, int n) {
  int i = 0;
  for (; i + 16 <= n; i += 16) {
    const uint8x16x3_t p = vld3q_u8(src + 3 * static_cast<std::ptrdiff_t>(n - 16 - i));
    uint8x16x3_t q;
    for (int c = 0; c < 3; ++c) {
      const uint8x16_t r = vrev64q_u8(p.val[c]);
      q.val[c] = vextq_u8(r, r, 8);
    }
    vst3q_u8(dst + 3 * static_cast<std::ptrdiff_t>(i), q);
  }
  mirror_scalar(src, dst + 3 * static_cast<std::ptrdiff_t>(i), n - i);
}
#endif

}  // namespace

void mirror_bgr_pixels(const unsigned char* src, unsigned char* dst, int n) {
#if defined(__x86_64__) || defined(__i386__)
  static const MirrorFn fastest = fastest_mirror();
  fastest(src, dst, n);
#elif defined(__aarch64__)
  mirror_neon(src, dst, n);
#else
  mirror_scalar(src, dst, n);
#endif
}

void mirror_bgr(const cv::Mat& src, cv::Mat& dst) {
  if (src.type() != CV_8UC3 || src.data == dst.data) {
    cv::flip(src, dst, 1);
    return;
  }
  dst.create(src.rows, src.cols, CV_8UC3);
  for (int r = 0; r < src.rows; ++r) mirror_bgr_pixels(src.ptr(r), dst.ptr(r), src.cols);
}
