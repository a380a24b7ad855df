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
  // The horizontal sums of every crop row read, straight from the crop where it can, else from a
  // grid of the taps' pixels, one grid row at a time as the vertical pass reaches it.
  const int row_count = static_cast<int>(crop_rows_.size());
  const std::size_t sums_row = 3 * n;
  tap_weights_.resize(n);
  for (std::size_t d = 0; d < n; ++d) tap_weights_[d] = weights_[3 * d];
  all_sums_.resize(crop_rows_.size() * sums_row);
  const bool direct = crop.tap_sums(crop_rows_.data(), row_count, crop_columns_.data(), crop_columns_.data() + n,
                                    tap_weights_.data(), size.width, all_sums_.data());
  const std::size_t grid_row = 6 * n;
  if (!direct) {
    grid_.resize(crop_rows_.size() * grid_row);
    crop.grid(crop_rows_.data(), row_count, crop_columns_.data(), 2 * size.width, grid_.data());
  }
  for (std::vector<std::int32_t>& s : sums_) s.resize(direct ? 0 : sums_row);
  int held[2] = {-1, -1};
  // The horizontal sums of grid row k, in one of the two slots (not in keep's).
  const auto sums_of = [&](std::size_t k, int keep) -> const std::int32_t* {
    if (direct) return all_sums_.data() + k * sums_row;
    for (int s = 0; s < 2; ++s) {
      if (held[s] == static_cast<int>(k)) return sums_[s].data();
    }
    const int slot = keep >= 0 ? 1 - keep : (held[0] <= held[1] ? 0 : 1);
    const unsigned char* taps = grid_.data() + k * grid_row;
    resize_blend_columns(taps, taps + 3 * n, weights_.data(), 3 * size.width, sums_[slot].data());
    held[slot] = static_cast<int>(k);
    return sums_[slot].data();
  };
  out.create(size, type);
  std::size_t k = 0;
  for (int dy = 0; dy < size.height; ++dy) {
    const std::size_t i = static_cast<std::size_t>(dy);
    while (crop_rows_[k] < region.y + rows.first[i]) ++k;
    std::size_t k1 = k;
    while (crop_rows_[k1] < region.y + rows.second[i]) ++k1;
    const std::int32_t* s0 = sums_of(k, -1);
    const std::int32_t* s1 = sums_of(k1, s0 == sums_[0].data() ? 0 : 1);
    if (type == CV_8UC3) {
      resize_blend_rows(s0, s1, rows.first_weight[i], rows.second_weight[i], 3 * size.width,
                        out.ptr<unsigned char>(dy));
    } else {
      resize_blend_rows(s0, s1, rows.first_weight[i], rows.second_weight[i], 3 * size.width, out.ptr<float>(dy));
    }
  }
  return true;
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
