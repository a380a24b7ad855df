#pragma once

#include "image/camera_crop.h"
#include "image/even_crop.h"
#include "image/upright_cropper.h"

// The frame loop's image of a camera buffer without converting it: the upright 4:3 crop with even
// sides (see UprightCropper for the same pixels converted whole), read a row at a time. Empty when
// the frame is refused or a side of the crop is 1. The buffer must outlive it, and so must the
// cropper that converts it whole when asked (whose buffers serve frame after frame).
class UprightCrop : public CropPixels {
 public:
  UprightCrop(const char* buffer, int width, int height, iudl::ImageFormat format, int orientation,
              UprightCropper& whole, PairCache* pairs = nullptr)
      : camera_(buffer, width, height, format, orientation, pairs),
        even_(camera_),
        buffer_(buffer),
        width_(width),
        height_(height),
        format_(format),
        orientation_(orientation),
        whole_(whole) {}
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
  bool tap_sums(const int* rows, int row_count, const int* first, const int* second, const std::int32_t* weights,
                int count, TapRows& out) const override {
    return even_.tap_sums(rows, row_count, first, second, weights, count, out);
  }
  // Converted whole by the blocked conversion of the upright cropper.
  cv::Mat pixels() const override;

 private:
  CameraCrop camera_;
  EvenCrop even_;
  const char* buffer_;
  int width_;
  int height_;
  iudl::ImageFormat format_;
  int orientation_;
  UprightCropper& whole_;
};
