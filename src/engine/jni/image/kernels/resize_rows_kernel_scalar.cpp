/*
 * Plain loops for both passes of the bilinear resize: the horizontal functions turn bytes into
 * weighted 32-bit sums, and the vertical ones blend two rows of such sums into bytes or floats.
 * The vector variants hand their leftover elements to these same functions, so the rounding here
 * must match theirs bit for bit. No state is kept between calls.
 */
#include "image/kernels/resize_rows_kernels.h"

namespace kav_kernels {

void blend_columns_scalar(const unsigned char* first, const unsigned char* second, const std::int32_t* weights,
                          int count, std::int32_t* sums) {
  for (int i = 0; i < count; ++i) {
    const std::int32_t w0 = weights[i] & 0xffff;
    const std::int32_t w1 = weights[i] >> 16;
    sums[i] = first[i] * w0 + second[i] * w1;
  }
}

void blend_taps_scalar(const unsigned char* row, const std::int32_t* offsets, const std::int32_t* weights, int count,
                       std::int32_t* sums) {
  for (int d = 0; d < count; ++d) {
    const unsigned char* p = row + offsets[d];
    const std::int32_t w0 = weights[d] & 0xffff;
    const std::int32_t w1 = weights[d] >> 16;
    // Touches just the six bytes of the two pixels and writes exactly three sums, which is why the
    // vector loops, storing four sums a step, leave the last column to this one.
    for (int c = 0; c < 3; ++c) sums[3 * d + c] = p[c] * w0 + p[3 + c] * w1;
  }
}

void blend_taps_rows_scalar(const unsigned char* row0, const unsigned char* row1, const std::int32_t* offsets,
                            const std::int32_t* weights, int count, std::int32_t* sums0, std::int32_t* sums1) {
  blend_taps_scalar(row0, offsets, weights, count, sums0);
  blend_taps_scalar(row1, offsets, weights, count, sums1);
}

void blend_across_scalar(const unsigned char* const* rows, std::ptrdiff_t stride, std::ptrdiff_t offset,
                         const std::int32_t* weights, int count, std::int32_t* sums) {
  for (int d = 0; d < count; ++d) {
    const unsigned char* a = rows[d] + offset;
    const unsigned char* b = a + stride;
    const std::int32_t w0 = weights[d] & 0xffff;
    const std::int32_t w1 = weights[d] >> 16;
    for (int c = 0; c < 3; ++c) sums[3 * d + c] = a[c] * w0 + b[c] * w1;
  }
}

void blend_across_pair_scalar(const unsigned char* const* rows, std::ptrdiff_t stride, std::ptrdiff_t offset,
                              const std::int32_t* weights, int count, std::int32_t* near, std::int32_t* far) {
  blend_across_scalar(rows, stride, offset, weights, count, near);
  blend_across_scalar(rows, stride, offset + 3, weights, count, far);
}

namespace {

// At most 1020 + 1020 weighted by 2048 in all, so the value fits a byte.
int blend(std::int32_t a, std::int32_t b, int w0, int w1) {
  // Each product is shifted on its own before the add, as the vector paths do; adding first could
  // carry and change the result. With a = b = 522240 and both weights 1024, each term is (32640 *
  // 1024) >> 16 = 510, and (1020 + 2) >> 2 = 255.
  return ((((a >> 4) * w0) >> 16) + (((b >> 4) * w1) >> 16) + 2) >> 2;
}

}  // namespace

void blend_rows_scalar(const std::int32_t* first, const std::int32_t* second, int w0, int w1, int count,
                       unsigned char* out) {
  for (int i = 0; i < count; ++i) out[i] = static_cast<unsigned char>(blend(first[i], second[i], w0, w1));
}

void blend_rows_float_scalar(const std::int32_t* first, const std::int32_t* second, int w0, int w1, int count,
                             float* out) {
  for (int i = 0; i < count; ++i) out[i] = static_cast<float>(blend(first[i], second[i], w0, w1));
}

}  // namespace kav_kernels
