#pragma once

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

  std::vector<int> first;
  std::vector<int> second;
  std::vector<short> first_weight;
  std::vector<short> second_weight;
};

// The horizontal pass: pairs holds, for each of count destination pixels, the first and second
// tap's 3-byte pixel one after the other; sums gets 3 * count weighted sums.
void resize_blend_columns(const unsigned char* pairs, const ResizeTaps& taps, int count, int* sums);

// One element of the vertical pass from the two rows' sums: OpenCV's 16-bit form, in its vector
// body and its tail alike (the sums shifted to 16 bits, the high halves of the 16 x 16 products,
// a rounding shift by 2), not the 22-bit rounding its generic form would give.
inline unsigned char resize_blend(int first, int second, int first_weight, int second_weight) {
  // At most 1020 + 1020 weighted by 2048 in all, so the result fits a byte.
  return static_cast<unsigned char>(
      ((((first >> 4) * first_weight) >> 16) + (((second >> 4) * second_weight) >> 16) + 2) >> 2);
}

// The vertical pass over a destination row of width pixels: out[x] from the sums of the two source
// rows.
void resize_blend_rows(const int* first, const int* second, short first_weight, short second_weight, int width,
                       unsigned char* out);

// True when OpenCV resizes source to destination (both axes) by its exact 2 x area reduction
// rather than by the taps.
bool resize_is_exact_half(int source_width, int source_height, int destination_width, int destination_height);
