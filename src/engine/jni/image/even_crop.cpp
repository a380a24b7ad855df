/*
 * Serves a crop at even sides, working out just the pixels asked for. The constructor settles the
 * size and, when a side is odd, the taps for both axes; reads then either pass straight to the
 * source or run a horizontal blend followed by a vertical one. Rows must be asked for in ascending
 * order, since both the gathering and the blending walk forward through them.
 */
#include "image/even_crop.h"

#include <cstddef>
#include <vector>

EvenCrop::EvenCrop(const CropPixels& source) : source_(source) {
  const cv::Size s = source.size();
  if (s.width % 2 == 0 && s.height % 2 == 0) {
    size_ = s;
    return;
  }
  const cv::Size even(s.width - s.width % 2, s.height - s.height % 2);
  // A 1-pixel side rounds down to 0, so size_ stays empty and no taps are built.
  if (even.width <= 0 || even.height <= 0) return;
  size_ = even;
  shrinks_ = true;
  columns_ = ResizeTaps::columns(s.width, even.width);
  rows_ = ResizeTaps::rows(s.height, even.height);
}

void EvenCrop::row(int y, const int* columns, int count, unsigned char* bgr) const { grid(&y, 1, columns, count, bgr); }

void EvenCrop::grid(const int* rows, int row_count, const int* columns, int column_count, unsigned char* bgr) const {
  if (!shrinks_) {
    source_.grid(rows, row_count, columns, column_count, bgr);
    return;
  }
  // The source rows and columns the asked ones weigh, read in one go (the first taps of all the
  // columns, then the second ones), then the two passes.
  const std::size_t n = static_cast<std::size_t>(column_count);
  std::vector<int> source_columns(2 * n);
  ResizeTaps taps;
  taps.first_weight.resize(n);
  taps.second_weight.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t c = static_cast<std::size_t>(columns[i]);
    source_columns[i] = columns_.first[c];
    source_columns[n + i] = columns_.second[c];
    taps.first_weight[i] = columns_.first_weight[c];
    taps.second_weight[i] = columns_.second_weight[c];
  }
  const std::vector<std::int32_t> weights = taps.packed_weights();
  std::vector<int> source_rows;
  for (int i = 0; i < row_count; ++i) {
    const std::size_t r = static_cast<std::size_t>(rows[i]);
    for (int t : {rows_.first[r], rows_.second[r]}) {
      // Neighbouring rows can share a tap, so a source row already at the back is not added again.
      // This keeps source_rows strictly ascending, as the source's grid expects.
      if (source_rows.empty() || source_rows.back() < t) source_rows.push_back(t);
    }
  }
  // Each source row holds 2n pixels of 3 bytes: first taps, then second taps from byte 3n.
  const std::size_t grid_row = 6 * n;
  std::vector<unsigned char> grid(source_rows.size() * grid_row);
  source_.grid(source_rows.data(), static_cast<int>(source_rows.size()), source_columns.data(), 2 * column_count,
               grid.data());
  std::vector<std::int32_t> sums(source_rows.size() * 3 * n);
  for (std::size_t k = 0; k < source_rows.size(); ++k) {
    const unsigned char* t = grid.data() + k * grid_row;
    resize_blend_columns(t, t + 3 * n, weights.data(), 3 * column_count, sums.data() + k * 3 * n);
  }
  std::size_t k = 0;
  for (int i = 0; i < row_count; ++i) {
    const std::size_t r = static_cast<std::size_t>(rows[i]);
    while (source_rows[k] < rows_.first[r]) ++k;
    // k never moves back because the rows ascend; k1 starts from it afresh, as the second tap is
    // never above the first.
    std::size_t k1 = k;
    while (source_rows[k1] < rows_.second[r]) ++k1;
    resize_blend_rows(sums.data() + k * 3 * n, sums.data() + k1 * 3 * n, rows_.first_weight[r], rows_.second_weight[r],
                      3 * column_count, bgr + static_cast<std::size_t>(i) * 3 * n);
  }
}
