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
  if (even.width <= 0 || even.height <= 0) return;
  size_ = even;
  shrinks_ = true;
  columns_ = ResizeTaps::columns(s.width, even.width);
  rows_ = ResizeTaps::rows(s.height, even.height);
}

void EvenCrop::row(int y, const int* columns, int count, unsigned char* bgr) const {
  if (!shrinks_) {
    source_.row(y, columns, count, bgr);
    return;
  }
  // The columns asked for, with their taps in the source.
  const std::size_t n = static_cast<std::size_t>(count);
  std::vector<int> source_columns(2 * n);
  ResizeTaps taps;
  taps.first_weight.resize(n);
  taps.second_weight.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t c = static_cast<std::size_t>(columns[i]);
    source_columns[2 * i] = columns_.first[c];
    source_columns[2 * i + 1] = columns_.second[c];
    taps.first_weight[i] = columns_.first_weight[c];
    taps.second_weight[i] = columns_.second_weight[c];
  }
  std::vector<unsigned char> pairs(6 * n);
  std::vector<int> sums[2] = {std::vector<int>(3 * n), std::vector<int>(3 * n)};
  const std::size_t r = static_cast<std::size_t>(y);
  const int source_rows[2] = {rows_.first[r], rows_.second[r]};
  for (int k = 0; k < 2; ++k) {
    if (k == 1 && source_rows[1] == source_rows[0]) {
      sums[1] = sums[0];
      break;
    }
    source_.row(source_rows[k], source_columns.data(), 2 * count, pairs.data());
    resize_blend_columns(pairs.data(), taps, count, sums[k].data());
  }
  const int w0 = rows_.first_weight[r];
  const int w1 = rows_.second_weight[r];
  for (std::size_t e = 0; e < 3 * n; ++e) bgr[e] = resize_blend(sums[0][e], sums[1][e], w0, w1);
}
