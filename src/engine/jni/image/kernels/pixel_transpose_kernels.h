#pragma once

#include <cstddef>
#include <vector>

// The kernels of the quarter turn's transpose of packed 3-byte pixels (used by the upright crop),
// open to their tests and benchmark: one scalar reference and one variant per instruction set,
// listed as in kernel_paths.h. Nothing here checks its arguments.
namespace kav_kernels {

// rows x cols pixels written transposed: pixel k of source row j (the row starts at
// src + j * src_step) becomes pixel j of destination row k (at dst + k * dst_step). Either step may
// be negative, which is how a quarter turn walks one side backwards. Each source row is read up to
// 8 bytes past its last pixel; of the destination only those cols rows of rows pixels are written.
using TransposeFn = void (*)(const unsigned char* src, std::ptrdiff_t src_step, unsigned char* dst,
                             std::ptrdiff_t dst_step, int rows, int cols);

struct TransposePath {
  const char* name;
  TransposeFn transpose;
};

// One square block of n x n pixels, with the steps of TransposeFn.
using TransposeBlockFn = void (*)(const unsigned char* src, std::ptrdiff_t src_step, unsigned char* dst,
                                  std::ptrdiff_t dst_step);

// The vector paths' common frame: the whole n x n blocks of the area through block, the strips
// along its bottom and right that are left over through rest.
void transpose_in_blocks(int n, TransposeBlockFn block, TransposeFn rest, const unsigned char* src,
                         std::ptrdiff_t src_step, unsigned char* dst, std::ptrdiff_t dst_step, int rows, int cols);

void transpose_pixels_scalar(const unsigned char* src, std::ptrdiff_t src_step, unsigned char* dst,
                             std::ptrdiff_t dst_step, int rows, int cols);
#if defined(__x86_64__) || defined(__i386__)
void transpose_pixels_avx2(const unsigned char* src, std::ptrdiff_t src_step, unsigned char* dst,
                           std::ptrdiff_t dst_step, int rows, int cols);
void transpose_pixels_avx512(const unsigned char* src, std::ptrdiff_t src_step, unsigned char* dst,
                             std::ptrdiff_t dst_step, int rows, int cols);
#endif
#if defined(__aarch64__)
void transpose_pixels_neon(const unsigned char* src, std::ptrdiff_t src_step, unsigned char* dst,
                           std::ptrdiff_t dst_step, int rows, int cols);
#endif

// Every path this build and this processor can run: the scalar reference first, the fastest last.
std::vector<TransposePath> transpose_paths();

// The path the upright crop uses: the last of transpose_paths(), chosen once.
const TransposePath& transpose_fastest_path();

}  // namespace kav_kernels
