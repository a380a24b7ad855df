#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The two passes of the 8-bit bilinear resize (resize_taps.h), element by element over a row of
// channel values, open to their tests and benchmark: one scalar reference and one variant per
// instruction set, listed as in kernel_paths.h. Every path gives the same values. Nothing here
// checks its arguments; nothing outside the count elements of any array is read or written.
namespace kav_kernels {

// The horizontal pass: sums[i] = first[i] * w0 + second[i] * w1, where weights[i] packs the two
// 11-bit weights of element i as w0 | w1 << 16 (first and second are the two taps' bytes).
using BlendColumnsFn = void (*)(const unsigned char* first, const unsigned char* second, const std::int32_t* weights,
                                int count, std::int32_t* sums);
// The horizontal pass straight from a row of BGR pixels: for destination column d, the pixel at
// byte offsets[d] and the pixel after it, sums[3d + c] = row[offsets[d] + c] * w0 + row[offsets[d]
// + 3 + c] * w1 (c = 0, 1, 2), where weights[d] packs w0 | w1 << 16. Up to 8 bytes are read from
// each offset, so the row must be readable that far (the bytes past the second pixel count for
// nothing); exactly the 3 * count sums are written.
using BlendTapsFn = void (*)(const unsigned char* row, const std::int32_t* offsets, const std::int32_t* weights,
                             int count, std::int32_t* sums);
// The same over two rows at once (the same offsets and weights): sums0 from row0, sums1 from row1.
using BlendTapsRowsFn = void (*)(const unsigned char* row0, const unsigned char* row1, const std::int32_t* offsets,
                                 const std::int32_t* weights, int count, std::int32_t* sums0, std::int32_t* sums1);
// The horizontal pass of a crop turned a quarter, whose row is a camera column: for destination
// column d, the pixels at byte offset of its two taps' camera rows, rows[d] and the row stride
// bytes after it, sums[3d + c] = rows[d][offset + c] * w0 + rows[d][stride + offset + c] * w1 (c =
// 0, 1, 2), weights[d] = w0 | w1 << 16. Up to 4 bytes are read from each pixel; exactly the 3 *
// count sums are written.
using BlendAcrossFn = void (*)(const unsigned char* const* rows, std::ptrdiff_t stride, std::ptrdiff_t offset,
                               const std::int32_t* weights, int count, std::int32_t* sums);
// The same for two crop rows at once whose camera columns are neighbours: the pixel at byte offset
// of each row and the one after it are read together, near from offset and far from offset + 3.
// Up to 8 bytes are read from offset; exactly the 3 * count sums of each are written.
using BlendAcrossPairFn = void (*)(const unsigned char* const* rows, std::ptrdiff_t stride, std::ptrdiff_t offset,
                                   const std::int32_t* weights, int count, std::int32_t* near, std::int32_t* far);
// The vertical pass (OpenCV's 16-bit form): out[i] = ((((a >> 4) * w0) >> 16) + (((b >> 4) * w1)
// >> 16) + 2) >> 2 for the sums a = first[i], b = second[i] (each 0 .. 255 * 2048), as a byte or
// widened to float.
using BlendRowsFn = void (*)(const std::int32_t* first, const std::int32_t* second, int w0, int w1, int count,
                             unsigned char* out);
using BlendRowsFloatFn = void (*)(const std::int32_t* first, const std::int32_t* second, int w0, int w1, int count,
                                  float* out);

struct ResizeRowsPath {
  const char* name;
  BlendColumnsFn columns;
  BlendTapsFn taps;
  BlendTapsRowsFn taps_rows;
  BlendAcrossFn across;
  BlendAcrossPairFn across_pair;
  BlendRowsFn rows;
  BlendRowsFloatFn rows_float;
};

void blend_columns_scalar(const unsigned char* first, const unsigned char* second, const std::int32_t* weights,
                          int count, std::int32_t* sums);
void blend_taps_scalar(const unsigned char* row, const std::int32_t* offsets, const std::int32_t* weights, int count,
                       std::int32_t* sums);
void blend_taps_rows_scalar(const unsigned char* row0, const unsigned char* row1, const std::int32_t* offsets,
                            const std::int32_t* weights, int count, std::int32_t* sums0, std::int32_t* sums1);
void blend_across_scalar(const unsigned char* const* rows, std::ptrdiff_t stride, std::ptrdiff_t offset,
                         const std::int32_t* weights, int count, std::int32_t* sums);
void blend_across_pair_scalar(const unsigned char* const* rows, std::ptrdiff_t stride, std::ptrdiff_t offset,
                              const std::int32_t* weights, int count, std::int32_t* near, std::int32_t* far);
void blend_rows_scalar(const std::int32_t* first, const std::int32_t* second, int w0, int w1, int count,
                       unsigned char* out);
void blend_rows_float_scalar(const std::int32_t* first, const std::int32_t* second, int w0, int w1, int count,
                             float* out);
#if defined(__x86_64__) || defined(__i386__)
void blend_columns_avx2(const unsigned char* first, const unsigned char* second, const std::int32_t* weights, int count,
                        std::int32_t* sums);
void blend_taps_avx2(const unsigned char* row, const std::int32_t* offsets, const std::int32_t* weights, int count,
                     std::int32_t* sums);
void blend_taps_rows_avx2(const unsigned char* row0, const unsigned char* row1, const std::int32_t* offsets,
                          const std::int32_t* weights, int count, std::int32_t* sums0, std::int32_t* sums1);
void blend_across_avx2(const unsigned char* const* rows, std::ptrdiff_t stride, std::ptrdiff_t offset,
                       const std::int32_t* weights, int count, std::int32_t* sums);
void blend_across_pair_avx2(const unsigned char* const* rows, std::ptrdiff_t stride, std::ptrdiff_t offset,
                            const std::int32_t* weights, int count, std::int32_t* near, std::int32_t* far);
void blend_rows_avx2(const std::int32_t* first, const std::int32_t* second, int w0, int w1, int count,
                     unsigned char* out);
void blend_rows_float_avx2(const std::int32_t* first, const std::int32_t* second, int w0, int w1, int count,
                           float* out);
#endif
#if defined(__aarch64__)
void blend_columns_neon(const unsigned char* first, const unsigned char* second, const std::int32_t* weights, int count,
                        std::int32_t* sums);
void blend_taps_neon(const unsigned char* row, const std::int32_t* offsets, const std::int32_t* weights, int count,
                     std::int32_t* sums);
void blend_taps_rows_neon(const unsigned char* row0, const unsigned char* row1, const std::int32_t* offsets,
                          const std::int32_t* weights, int count, std::int32_t* sums0, std::int32_t* sums1);
void blend_across_neon(const unsigned char* const* rows, std::ptrdiff_t stride, std::ptrdiff_t offset,
                       const std::int32_t* weights, int count, std::int32_t* sums);
void blend_across_pair_neon(const unsigned char* const* rows, std::ptrdiff_t stride, std::ptrdiff_t offset,
                            const std::int32_t* weights, int count, std::int32_t* near, std::int32_t* far);
void blend_rows_neon(const std::int32_t* first, const std::int32_t* second, int w0, int w1, int count,
                     unsigned char* out);
void blend_rows_float_neon(const std::int32_t* first, const std::int32_t* second, int w0, int w1, int count,
                           float* out);
#endif

// Every path this build and this processor can run: the scalar reference first, the fastest last.
std::vector<ResizeRowsPath> resize_rows_paths();

// The path the region resizer uses: the last of resize_rows_paths(), chosen once.
const ResizeRowsPath& resize_rows_fastest_path();

}  // namespace kav_kernels
