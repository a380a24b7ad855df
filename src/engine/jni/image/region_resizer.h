#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include <opencv2/core.hpp>

#include "image/crop_pixels.h"
#include "image/resize_taps.h"
#include "image/tap_rows.h"

// A rectangle of an upright crop resized bilinearly to a network's input, optionally as its mirror
// image, reading only the rows and columns the resize weighs: the bytes of cutting the region out,
// mirroring it, cv::resize (INTER_LINEAR) and, for to_float, convertTo(CV_32F). An exact 2 x
// reduction, which OpenCV averages 2 x 2 blocks for, goes through cv::resize itself on the region.
// The working rows are kept from call to call; one call at a time.
class RegionResizer : private TapRows {
 public:
  // False (out untouched) when the region is empty, not inside the crop, or size is empty.
  bool to_float(const CropPixels& crop, const cv::Rect& region, cv::Size size, bool mirrored, cv::Mat& out);
  bool to_bytes(const CropPixels& crop, const cv::Rect& region, cv::Size size, bool mirrored, cv::Mat& out);

 private:
  bool resize(const CropPixels& crop, const cv::Rect& region, cv::Size size, bool mirrored, cv::Mat& out, int type);
  void resize_by_area(const CropPixels& crop, const cv::Rect& region, cv::Size size, bool mirrored, cv::Mat& out,
                      int type);

  // The vertical pass, fed the source rows' sums as they are made (the last ones kept).
  std::int32_t* row(int k) override;
  void made(int k) override;

  ResizeTaps columns_;
  std::vector<int> crop_columns_;
  std::vector<int> crop_rows_;
  // The two taps' pixels of every destination column, for every crop row read (sources without
  // a pass of their own).
  std::vector<unsigned char> grid_;
  std::vector<std::int32_t> weights_;
  // The packed weights a destination column.
  std::vector<std::int32_t> tap_weights_;
  // The last source rows' sums (the two a destination row weighs, and two written ahead of them);
  // each destination row's source rows (indices into crop_rows_).
  std::vector<std::int32_t> sums_[4];
  std::vector<std::pair<int, int>> rows_of_;
  // The call's vertical weights and output, and the next destination row to make.
  const ResizeTaps* row_weights_ = nullptr;
  cv::Mat* out_ = nullptr;
  int next_row_ = 0;
};
