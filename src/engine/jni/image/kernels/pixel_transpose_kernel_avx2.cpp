/*
 * Transposes three-byte pixels by handing the shared block driver an 8 x 8 AVX2 block, with the
 * scalar transpose for what such blocks do not cover.
 */
#include "image/kernels/pixel_transpose_kernels.h"

#if defined(__x86_64__) || defined(__i386__)

#include "image/kernels/kernel_targets.h"
#include "image/kernels/pixel_transpose_block8_x86.h"

namespace kav_kernels {
namespace {

// Gives the always-inlined block a plain function, compiled for AVX2, that can be passed by
// pointer.
KAV_TARGET_AVX2 void block8_avx2(const unsigned char* src, std::ptrdiff_t src_step, unsigned char* dst,
                                 std::ptrdiff_t dst_step) {
  x86::transpose_block8(src, src_step, dst, dst_step);
}

}  // namespace

void transpose_pixels_avx2(const unsigned char* src, std::ptrdiff_t src_step, unsigned char* dst,
                           std::ptrdiff_t dst_step, int rows, int cols) {
  transpose_in_blocks(8, block8_avx2, transpose_pixels_scalar, src, src_step, dst, dst_step, rows, cols);
}

}  // namespace kav_kernels

#endif
