#pragma once

#include "image/camera_crop.h"
#include "image/even_crop.h"

// The frame loop's image of a camera buffer without converting it: the upright 4:3 crop with even
// sides (see UprightCropper for the same pixels converted whole), read a row at a time. Empty when
// the frame is refused or a side of the crop is 1. The buffer must outlive it.
class UprightCrop : public CropPixels {
 public:
  UprightCrop(const char* buffer, int width, int height, iudl::ImageFormat format, int orientation)
      : camera_(buffer, width, height, format, orientation), even_(camera_) {}
  UprightCrop(const UprightCrop&) = delete;
  UprightCrop& operator=(const UprightCrop&) = delete;

  // Where the crop (before its sides are made even) lies in the upright frame.
  const cv::Rect& rect() const { return camera_.rect(); }
  cv::Size size() const override { return even_.size(); }
  void row(int y, const int* columns, int count, unsigned char* bgr) const override {
    even_.row(y, columns, count, bgr);
  }
  void grid(const int* rows, int row_count, const int* columns, int column_count, unsigned char* bgr) const override {
    even_.grid(rows, row_count, columns, column_count, bgr);
  }

 private:
  CameraCrop camera_;
  EvenCrop even_;
};
