#pragma once

#include <cstdint>
#include <vector>

#include <opencv2/core.hpp>

#include "image/crop_pixels.h"
#include "image/resize_taps.h"

// A rectangle of an upright crop resized bilinearly to a network's input, optionally as its mirror
// image, reading only the rows and columns the resize weighs: the bytes of cutting the region out,
// mirroring it, cv::resize (INTER_LINEAR) and, for to_float, convertTo(CV_32F). An exact 2 x
// reduction, which OpenCV averages 2 x 2 blocks for, goes through cv::resize itself on the region.
// The working rows are kept from call to call; one call at a time.
class RegionResizer {
 public:
  // False (out untouched) when the region is empty, not inside the crop, or size is empty.
  bool to_float(const CropPixels& crop, const cv::Rect& region, cv::Size size, bool mirrored, cv::Mat& out);
  bool to_bytes(const CropPixels& crop, const cv::Rect& region, cv::Size size, bool mirrored, cv::Mat& out);

 private:
  bool resize(const CropPixels& crop, const cv::Rect& region, cv::Size size, bool mirrored, cv::Mat& out, int type);
  void resize_by_area(const CropPixels& crop, const cv::Rect& region, cv::Size size, bool mirrored, cv::Mat& out,
                      int type);

  ResizeTaps columns_;
  std::vector<int> crop_columns_;
  std::vector<int> crop_rows_;
  // The two taps' pixels of every destination column, for every crop row read.
  std::vector<unsigned char> grid_;
  std::vector<std::int32_t> weights_;
  std::vector<std::int32_t> sums_[2];
  // The packed weights a destination column, and every crop row's sums when the crop makes them.
  std::vector<std::int32_t> tap_weights_;
  std::vector<std::int32_t> all_sums_;
};
