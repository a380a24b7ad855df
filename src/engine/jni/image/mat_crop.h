#pragma once

#include <opencv2/core.hpp>

#include "image/crop_pixels.h"

// An 8-bit BGR image (a view is fine) read as crop pixels; holds a header sharing its pixels.
class MatCrop : public CropPixels {
 public:
  explicit MatCrop(const cv::Mat& image) : image_(image) {}

  cv::Size size() const override { return image_.type() == CV_8UC3 ? image_.size() : cv::Size(); }
  void row(int y, const int* columns, int count, unsigned char* bgr) const override;

 private:
  cv::Mat image_;
};
