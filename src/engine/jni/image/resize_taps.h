#pragma once

#include <cstdint>
#include <vector>

// The two source indices and fixed-point weights OpenCV's 8-bit bilinear resize (INTER_LINEAR, no
// exact 2 x reduction) gives every destination index of one axis, and its two passes. Weights are
// 11-bit (2048 is one). The columns are clamped at the borders with the whole weight on the border
// pixel; the rows keep their weights and repeat the border row. A second tap of weight 0 points at
// the first, so nothing outside the pixels that count is read.
class ResizeTaps {
 public:
  static ResizeTaps columns(int source, int destination);
  static ResizeTaps rows(int source, int destination);
  // Taps of a mirrored source: index i becomes source - 1 - i.
  void mirror(int source);
  // The weights of the destination's 3-channel pixels, one per channel value, packed as
  // first | second << 16.
  std::vector<std::int32_t> packed_weights() const;

  std::vector<int> first;
  std::vector<int> second;
  std::vector<short> first_weight;
  std::vector<short> second_weight;
};

// The horizontal pass over count channel values: first and second hold the two taps' bytes,
// weights their weights packed as w0 | w1 << 16 (packed_weights), sums gets the weighted sums.
void resize_blend_columns(const unsigned char* first, const unsigned char* second, const std::int32_t* weights,
                          int count, std::int32_t* sums);

// The horizontal pass straight from a row of BGR pixels, for count destination columns: the pixel
// at byte offsets[d] and the one after it, weighted by weights[d] (w0 | w1 << 16), into 3 * count
// sums. The row must be readable for 8 bytes from each offset.
void resize_blend_taps(const unsigned char* row, const std::int32_t* offsets, const std::int32_t* weights, int count,
                       std::int32_t* sums);

// The same over two rows at once: sums0 from row0, sums1 from row1.
void resize_blend_taps(const unsigned char* row0, const unsigned char* row1, const std::int32_t* offsets,
                       const std::int32_t* weights, int count, std::int32_t* sums0, std::int32_t* sums1);

// The horizontal pass of a quarter-turned crop: for count destination columns, the pixels at byte
// offset of the camera row rows[d] and of the row stride bytes after it, weighted by weights[d] (w0
// | w1 << 16), into 3 * count sums. Each row must be readable for 4 bytes from offset.
void resize_blend_across(const unsigned char* const* rows, std::ptrdiff_t stride, std::ptrdiff_t offset,
                         const std::int32_t* weights, int count, std::int32_t* sums);

// The same for two crop rows whose camera columns are neighbours, read together: near from the
// pixels at byte offset, far from the ones after them. Each row must be readable for 8 bytes from
// offset.
void resize_blend_across_pair(const unsigned char* const* rows, std::ptrdiff_t stride, std::ptrdiff_t offset,
                              const std::int32_t* weights, int count, std::int32_t* near, std::int32_t* far);

// The vertical pass over count channel values from the sums of the two source rows, in OpenCV's
// 16-bit form, in its vector body and its tail alike (the sums shifted to 16 bits, the high halves
// of the 16 x 16 products, a rounding shift by 2), not the 22-bit rounding its generic form would
// give: as bytes, or as the floats convertTo(CV_32F) would make of them.
void resize_blend_rows(const std::int32_t* first, const std::int32_t* second, int first_weight, int second_weight,
                       int count, unsigned char* out);
void resize_blend_rows(const std::int32_t* first, const std::int32_t* second, int first_weight, int second_weight,
                       int count, float* out);

// True when OpenCV resizes source to destination (both axes) by its exact 2 x area reduction
// rather than by the taps.
bool resize_is_exact_half(int source_width, int source_height, int destination_width, int destination_height);
