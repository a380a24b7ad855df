/*
 * Works out which two source pixels a bilinear resize blends for a destination index and with what
 * fixed-point weights, and forwards the blending to the fastest available kernel set. Column and
 * row taps start from the same position and differ only at the borders. The horizontal functions
 * produce 32-bit sums, which resize_blend_rows combines two rows at a time into bytes or floats.
 */
#include "image/resize_taps.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstddef>

#include <opencv2/core.hpp>

#include "image/kernels/kernel_paths.h"
#include "image/kernels/resize_rows_kernels.h"

namespace kav_kernels {

// Order matters: resize_rows_fastest_path takes the last entry, so a faster set must follow a
// slower one. Functions within an entry are matched to the fields by position.
std::vector<ResizeRowsPath> resize_rows_paths() {
  return available_paths<ResizeRowsPath>({
    {"scalar",
     blend_columns_scalar,
     blend_taps_scalar,
     blend_taps_rows_scalar,
     blend_across_scalar,
     blend_across_pair_scalar,
     blend_rows_scalar,
     blend_rows_float_scalar},
#if defined(__x86_64__) || defined(__i386__)
        {"avx2",
         blend_columns_avx2,
         blend_taps_avx2,
         blend_taps_rows_avx2,
         blend_across_avx2,
         blend_across_pair_avx2,
         blend_rows_avx2,
         blend_rows_float_avx2},
#endif
#if defined(__aarch64__)
        {"neon",
         blend_columns_neon,
         blend_taps_neon,
         blend_taps_rows_neon,
         blend_across_neon,
         blend_across_pair_neon,
         blend_rows_neon,
         blend_rows_float_neon},
#endif
  });
}

const ResizeRowsPath& resize_rows_fastest_path() {
  // Copied, because the list is a temporary that dies with this statement; back() needs it not to
  // be empty.
  static const ResizeRowsPath fastest = resize_rows_paths().back();
  return fastest;
}

}  // namespace kav_kernels

namespace {

constexpr int kOne = 2048;

struct Tap {
  int index;
  float fraction;
};

// The source position of destination index d, as OpenCV forms it: in double, then float.
Tap position(int d, double scale) {
  // Going from 4 to 8 the scale is 0.5, so d = 0 lands at -0.25, before the first pixel, and d = 1
  // at 0.25.
  const float f = static_cast<float>((d + 0.5) * scale - 0.5);
  // Floor rather than truncation keeps the fraction non-negative: -0.25 becomes index -1 with
  // fraction 0.75.
  const int i = cvFloor(f);
  return Tap{i, f - static_cast<float>(i)};
}

double scale_of(int source, int destination) {
  // Inverting the ratio, as OpenCV does, can differ in the last bit from source / destination,
  // which could shift a weight.
  return 1.0 / (static_cast<double>(destination) / static_cast<double>(source));
}

short weight(float w) { return cv::saturate_cast<short>(w * static_cast<float>(kOne)); }

void reserve(ResizeTaps& t, int n) {
  const std::size_t size = static_cast<std::size_t>(n);
  t.first.resize(size);
  t.second.resize(size);
  t.first_weight.resize(size);
  t.second_weight.resize(size);
}

void set(ResizeTaps& t, int d, int first, int second, short w0, short w1) {
  const std::size_t i = static_cast<std::size_t>(d);
  t.first[i] = first;
  // The test is on the rounded weight, so a fraction below 1/4096 also folds the second tap onto
  // the first.
  t.second[i] = w1 == 0 ? first : second;
  t.first_weight[i] = w0;
  t.second_weight[i] = w1;
}

}  // namespace

ResizeTaps ResizeTaps::columns(int source, int destination) {
  ResizeTaps t;
  reserve(t, destination);
  const double scale = scale_of(source, destination);
  for (int d = 0; d < destination; ++d) {
    Tap p = position(d, scale);
    // Left of the first pixel, pixel 0 gets the whole weight. A one-pixel source then still takes
    // the border branch below, since 0 + 1 >= 1.
    if (p.index < 0) p = Tap{0, 0.0f};
    // Past the last pair the horizontal pass takes the border pixel at full weight.
    if (p.index + 1 >= source) {
      set(t, d, source - 1, source - 1, kOne, 0);
      continue;
    }
    set(t, d, p.index, p.index + 1, weight(1.0f - p.fraction), weight(p.fraction));
  }
  return t;
}

ResizeTaps ResizeTaps::rows(int source, int destination) {
  ResizeTaps t;
  reserve(t, destination);
  const double scale = scale_of(source, destination);
  // Needs a source of at least 1; the clamp moves indices only. Going from 4 to 8, row 0 has index
  // -1 and fraction 0.75, so both taps become row 0 with weights 512 and 1536, where a column
  // would get 2048 and 0.
  const auto clip = [source](int i) { return std::min(std::max(i, 0), source - 1); };
  for (int d = 0; d < destination; ++d) {
    const Tap p = position(d, scale);
    set(t, d, clip(p.index), clip(p.index + 1), weight(1.0f - p.fraction), weight(p.fraction));
  }
  return t;
}

// Weights stay with their taps, so an inner second tap now lies just before the first instead of
// after it. Mirroring again with the same source restores the indices.
void ResizeTaps::mirror(int source) {
  for (int& i : first) i = source - 1 - i;
  for (int& i : second) i = source - 1 - i;
}

std::vector<std::int32_t> ResizeTaps::packed_weights() const {
  std::vector<std::int32_t> packed(3 * first_weight.size());
  for (std::size_t d = 0; d < first_weight.size(); ++d) {
    // The plain OR relies on first weights being non-negative, as a sign bit would spill into the
    // upper half. Weights 1536 and 512 pack to 33555968.
    const std::int32_t w =
        static_cast<std::int32_t>(first_weight[d]) | (static_cast<std::int32_t>(second_weight[d]) << 16);
    for (std::size_t k = 0; k < 3; ++k) packed[3 * d + k] = w;
  }
  return packed;
}

void resize_blend_columns(const unsigned char* first, const unsigned char* second, const std::int32_t* weights,
                          int count, std::int32_t* sums) {
  // Looked up on the first call and kept, so later calls cost only an indirect call; the wrappers
  // below do the same.
  static const kav_kernels::BlendColumnsFn fastest = kav_kernels::resize_rows_fastest_path().columns;
  fastest(first, second, weights, count, sums);
}

void resize_blend_taps(const unsigned char* row, const std::int32_t* offsets, const std::int32_t* weights, int count,
                       std::int32_t* sums) {
  static const kav_kernels::BlendTapsFn fastest = kav_kernels::resize_rows_fastest_path().taps;
  fastest(row, offsets, weights, count, sums);
}

void resize_blend_taps(const unsigned char* row0, const unsigned char* row1, const std::int32_t* offsets,
                       const std::int32_t* weights, int count, std::int32_t* sums0, std::int32_t* sums1) {
  static const kav_kernels::BlendTapsRowsFn fastest = kav_kernels::resize_rows_fastest_path().taps_rows;
  fastest(row0, row1, offsets, weights, count, sums0, sums1);
}

void resize_blend_across(const unsigned char* const* rows, std::ptrdiff_t stride, std::ptrdiff_t offset,
                         const std::int32_t* weights, int count, std::int32_t* sums) {
  static const kav_kernels::BlendAcrossFn fastest = kav_kernels::resize_rows_fastest_path().across;
  fastest(rows, stride, offset, weights, count, sums);
}

void resize_blend_across_pair(const unsigned char* const* rows, std::ptrdiff_t stride, std::ptrdiff_t offset,
                              const std::int32_t* weights, int count, std::int32_t* near, std::int32_t* far) {
  static const kav_kernels::BlendAcrossPairFn fastest = kav_kernels::resize_rows_fastest_path().across_pair;
  fastest(rows, stride, offset, weights, count, near, far);
}

void resize_blend_rows(const std::int32_t* first, const std::int32_t* second, int first_weight, int second_weight,
                       int count, unsigned char* out) {
  static const kav_kernels::BlendRowsFn fastest = kav_kernels::resize_rows_fastest_path().rows;
  fastest(first, second, first_weight, second_weight, count, out);
}

void resize_blend_rows(const std::int32_t* first, const std::int32_t* second, int first_weight, int second_weight,
                       int count, float* out) {
  static const kav_kernels::BlendRowsFloatFn fastest = kav_kernels::resize_rows_fastest_path().rows_float;
  fastest(first, second, first_weight, second_weight, count, out);
}

bool resize_is_exact_half(int source_width, int source_height, int destination_width, int destination_height) {
  const double sx = scale_of(source_width, destination_width);
  const double sy = scale_of(source_height, destination_height);
  const int ix = cv::saturate_cast<int>(sx);
  const int iy = cv::saturate_cast<int>(sy);
  // The scales are compared with their rounded values: 640 to 320 gives exactly 2 and passes, 641
  // to 320 gives about 2.003 and fails. Halving one axis alone is not enough.
  return std::abs(sx - ix) < DBL_EPSILON && std::abs(sy - iy) < DBL_EPSILON && ix == 2 && iy == 2;
}
