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
  count_ = size.width;
  const std::size_t n = static_cast<std::size_t>(size.width);
  crop_columns_.resize(2 * n);
  for (std::size_t d = 0; d < n; ++d) {
    crop_columns_[2 * d] = region.x + columns_.first[d];
    crop_columns_[2 * d + 1] = region.x + columns_.second[d];
  }
  pairs_.resize(6 * n);
  for (std::vector<int>& s : sums_) s.resize(3 * n);
  sums_row_[0] = sums_row_[1] = -1;
  bytes_.resize(3 * n);

  out.create(size, type);
  for (int dy = 0; dy < size.height; ++dy) {
    const std::size_t i = static_cast<std::size_t>(dy);
    const int y0 = region.y + rows.first[i];
    const int y1 = region.y + rows.second[i];
    const int* s0 = sums_of(crop, y0, -1);
    const int* s1 = sums_of(crop, y1, s0 == sums_[0].data() ? 0 : 1);
    unsigned char* row = type == CV_8UC3 ? out.ptr<unsigned char>(dy) : bytes_.data();
    resize_blend_rows(s0, s1, rows.first_weight[i], rows.second_weight[i], size.width, row);
    if (type == CV_8UC3) continue;
    float* f = out.ptr<float>(dy);
    for (std::size_t k = 0; k < 3 * n; ++k) f[k] = static_cast<float>(bytes_[k]);
  }
  return true;
}

// The horizontal sums of crop row y, computed unless one of the two slots holds them; keep is the
// slot that must not be overwritten (-1: none).
const int* RegionResizer::sums_of(const CropPixels& crop, int y, int keep) {
  for (int s = 0; s < 2; ++s) {
    if (sums_row_[s] == y) return sums_[s].data();
  }
  // Rows only move down the crop: the slot of the upper row is the one not needed again.
  int slot = sums_row_[0] <= sums_row_[1] ? 0 : 1;
  if (keep >= 0) slot = 1 - keep;
  crop.row(y, crop_columns_.data(), 2 * count_, pairs_.data());
  resize_blend_columns(pairs_.data(), columns_, count_, sums_[slot].data());
  sums_row_[slot] = y;
  return sums_[slot].data();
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
