#include "image/region_resizer.h"

#include <cstddef>

#include <opencv2/imgproc.hpp>

namespace {

bool inside(const cv::Rect& region, cv::Size size) {
  return region.width > 0 && region.height > 0 && region.x >= 0 && region.y >= 0 &&
         region.width <= size.width - region.x && region.height <= size.height - region.y;
}

}  // namespace

bool RegionResizer::to_float(const CropPixels& crop, const cv::Rect& region, cv::Size size, bool mirrored,
                             cv::Mat& out) {
  return resize(crop, region, size, mirrored, out, CV_32FC3);
}

bool RegionResizer::to_bytes(const CropPixels& crop, const cv::Rect& region, cv::Size size, bool mirrored,
                             cv::Mat& out) {
  return resize(crop, region, size, mirrored, out, CV_8UC3);
}

bool RegionResizer::resize(const CropPixels& crop, const cv::Rect& region, cv::Size size, bool mirrored, cv::Mat& out,
                           int type) {
  if (size.width <= 0 || size.height <= 0 || !inside(region, crop.size())) return false;
  if (resize_is_exact_half(region.width, region.height, size.width, size.height)) {
    resize_by_area(crop, region, size, mirrored, out, type);
    return true;
  }
  columns_ = ResizeTaps::columns(region.width, size.width);
  if (mirrored) columns_.mirror(region.width);
  const ResizeTaps rows = ResizeTaps::rows(region.height, size.height);
  const std::size_t n = static_cast<std::size_t>(size.width);
  // The first taps of all destination columns, then the second ones: a grid row holds the two
  // taps' pixels as two runs, which the horizontal pass weighs element by element.
  crop_columns_.resize(2 * n);
  for (std::size_t d = 0; d < n; ++d) {
    crop_columns_[d] = region.x + columns_.first[d];
    crop_columns_[n + d] = region.x + columns_.second[d];
  }
  weights_ = columns_.packed_weights();
  // Every crop row a tap reads, once, in order (the taps only move down).
  crop_rows_.clear();
  for (std::size_t d = 0; d < static_cast<std::size_t>(size.height); ++d) {
    for (int t : {rows.first[d], rows.second[d]}) {
      if (crop_rows_.empty() || crop_rows_.back() < region.y + t) crop_rows_.push_back(region.y + t);
    }
  }
  // Each destination row's two source rows, as indices into crop_rows_ (the same row, or the next:
  // every row between two taps would be a tap itself).
  rows_of_.resize(static_cast<std::size_t>(size.height));
  std::size_t k = 0;
  for (std::size_t i = 0; i < static_cast<std::size_t>(size.height); ++i) {
    while (crop_rows_[k] < region.y + rows.first[i]) ++k;
    std::size_t k1 = k;
    while (crop_rows_[k1] < region.y + rows.second[i]) ++k1;
    rows_of_[i] = {static_cast<int>(k), static_cast<int>(k1)};
  }
  row_weights_ = &rows;
  out.create(size, type);
  out_ = &out;
  next_row_ = 0;
  const std::size_t sums_row = 3 * n;
  for (std::vector<std::int32_t>& s : sums_) s.resize(sums_row);
  // The horizontal sums of the crop rows read, row by row, straight from the crop where it can,
  // else from a grid of the taps' pixels; each destination row is made as soon as its rows are.
  const int row_count = static_cast<int>(crop_rows_.size());
  tap_weights_.resize(n);
  for (std::size_t d = 0; d < n; ++d) tap_weights_[d] = weights_[3 * d];
  if (!crop.tap_sums(crop_rows_.data(), row_count, crop_columns_.data(), crop_columns_.data() + n, tap_weights_.data(),
                     size.width, *this)) {
    const std::size_t grid_row = 6 * n;
    grid_.resize(crop_rows_.size() * grid_row);
    crop.grid(crop_rows_.data(), row_count, crop_columns_.data(), 2 * size.width, grid_.data());
    for (int r = 0; r < row_count; ++r) {
      const unsigned char* taps = grid_.data() + static_cast<std::size_t>(r) * grid_row;
      resize_blend_columns(taps, taps + 3 * n, weights_.data(), 3 * size.width, row(r));
      made(r);
    }
  }
  out_ = nullptr;
  row_weights_ = nullptr;
  return true;
}

std::int32_t* RegionResizer::row(int k) { return sums_[k & 3].data(); }

void RegionResizer::made(int k) {
  const int width = out_->cols;
  while (next_row_ < out_->rows && rows_of_[static_cast<std::size_t>(next_row_)].second == k) {
    const std::size_t i = static_cast<std::size_t>(next_row_);
    const std::int32_t* s0 = sums_[rows_of_[i].first & 3].data();
    const std::int32_t* s1 = sums_[k & 3].data();
    const int w0 = row_weights_->first_weight[i];
    const int w1 = row_weights_->second_weight[i];
    if (out_->type() == CV_8UC3) {
      resize_blend_rows(s0, s1, w0, w1, 3 * width, out_->ptr<unsigned char>(next_row_));
    } else {
      resize_blend_rows(s0, s1, w0, w1, 3 * width, out_->ptr<float>(next_row_));
    }
    ++next_row_;
  }
}

void RegionResizer::resize_by_area(const CropPixels& crop, const cv::Rect& region, cv::Size size, bool mirrored,
                                   cv::Mat& out, int type) {
  cv::Mat pixels(region.height, region.width, CV_8UC3);
  crop_columns_.resize(static_cast<std::size_t>(region.width));
  for (int c = 0; c < region.width; ++c) {
    crop_columns_[static_cast<std::size_t>(c)] = region.x + (mirrored ? region.width - 1 - c : c);
  }
  for (int r = 0; r < region.height; ++r) crop.row(region.y + r, crop_columns_.data(), region.width, pixels.ptr(r));
  cv::Mat resized;
  cv::resize(pixels, resized, size, 0, 0, cv::INTER_LINEAR);
  resized.convertTo(out, type == CV_8UC3 ? CV_8U : CV_32F);
}
