#pragma once

#include <vector>

// The kernels of the BGR mirror (bgr_mirror.h), open to their tests and benchmark: one scalar
// reference and one variant per instruction set, listed as in kernel_paths.h. Nothing here checks
// its arguments.
namespace kav_kernels {

// dst pixel i = src pixel n - 1 - i, for n packed 3-byte pixels; src and dst do not overlap.
// Nothing outside the n pixels of either is read or written.
using MirrorFn = void (*)(const unsigned char* src, unsigned char* dst, int n);

struct MirrorPath {
  const char* name;
  MirrorFn mirror;
};

void mirror_pixels_scalar(const unsigned char* src, unsigned char* dst, int n);
#if defined(__x86_64__) || defined(__i386__)
void mirror_pixels_avx2(const unsigned char* src, unsigned char* dst, int n);
void mirror_pixels_avx512(const unsigned char* src, unsigned char* dst, int n);
#endif
#if defined(__aarch64__)
void mirror_pixels_neon(const unsigned char* src, unsigned char* dst, int n);
#endif

// Every path this build and this processor can run: the scalar reference first, the fastest last.
std::vector<MirrorPath> mirror_paths();

// The path mirror_bgr_pixels uses: the last of mirror_paths(), chosen once.
const MirrorPath& mirror_fastest_path();

}  // namespace kav_kernels
