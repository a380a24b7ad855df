#pragma once

#include "image/crop_pixels.h"
#include "image/resize_taps.h"

// A crop with an odd side shrunk bilinearly to even sides, as the frame loop's image is (cv::resize
// of the whole crop to one pixel less on each odd side), computed only for the pixels asked for.
// A crop with even sides passes through; one with a one-pixel side has nothing to shrink to and is
// empty. The source must outlive this.
class EvenCrop : public CropPixels {
 public:
  explicit EvenCrop(const CropPixels& source);

  cv::Size size() const override { return size_; }
  void row(int y, const int* columns, int count, unsigned char* bgr) const override;
  void grid(const int* rows, int row_count, const int* columns, int column_count, unsigned char* bgr) const override;
  // Through to the source when it passes through unshrunk.
  bool tap_sums(const int* rows, int row_count, const int* first, const int* second, const std::int32_t* weights,
                int count, TapRows& out) const override {
    return !shrinks_ && source_.tap_sums(rows, row_count, first, second, weights, count, out);
  }

 private:
  const CropPixels& source_;
  cv::Size size_;
  bool shrinks_ = false;
  ResizeTaps columns_;
  ResizeTaps rows_;
};
