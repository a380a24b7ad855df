/*
 * Transposes images of 3-byte pixels, so that source row r, column c lands at destination row c,
 * column r. Full n x n blocks go to a block kernel and the leftover edges to a general routine.
 * The table lists the versions for the processor.
 */
#include "image/kernels/kernel_paths.h"
#include "image/kernels/pixel_transpose_kernels.h"

namespace kav_kernels {

void transpose_in_blocks(int n, TransposeBlockFn block, TransposeFn rest, const unsigned char* src,
                         std::ptrdiff_t src_step, unsigned char* dst, std::ptrdiff_t dst_step, int rows, int cols) {
  if (rows <= 0 || cols <= 0) return;
  // With n = 8, a 20 x 19 image has 16 x 16 pixels done in blocks.
  const int rows_done = rows / n * n;
  const int cols_done = cols / n * n;
  // Column strips of blocks, so that the destination rows of one strip stay in the cache.
  for (int c = 0; c < cols_done; c += n) {
    for (int r = 0; r < rows_done; r += n) {
      block(src + r * src_step + 3 * static_cast<std::ptrdiff_t>(c), src_step,
            dst + c * dst_step + 3 * static_cast<std::ptrdiff_t>(r), dst_step);
    }
  }
  if (rows_done < rows && cols_done > 0) {
    // The bottom strip stops at cols_done because the right strip below covers all rows, corner
    // included.
    rest(src + rows_done * src_step, src_step, dst + 3 * static_cast<std::ptrdiff_t>(rows_done), dst_step,
         rows - rows_done, cols_done);
  }
  if (cols_done < cols) {
    rest(src + 3 * static_cast<std::ptrdiff_t>(cols_done), src_step, dst + cols_done * dst_step, dst_step, rows,
         cols - cols_done);
  }
}

// Slowest first: transpose_fastest_path takes the last entry.
std::vector<TransposePath> transpose_paths() {
  return available_paths<TransposePath>({
    {"scalar", transpose_pixels_scalar},
#if defined(__x86_64__) || defined(__i386__)
        {"avx2", transpose_pixels_avx2}, {"avx512", transpose_pixels_avx512},
#endif
#if defined(__aarch64__)
        {"neon", transpose_pixels_neon},
#endif
  });
}

const TransposePath& transpose_fastest_path() {
  static const TransposePath fastest = transpose_paths().back();
  return fastest;
}

}  // namespace kav_kernels
