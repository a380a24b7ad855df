#pragma once

#include <opencv2/core.hpp>

#include "image/crop_pixels.h"
#include "image/pair_cache.h"
#include "iudl/SceneTypes.h"

// The 4:3 centre crop of a camera frame turned upright (90, 180, 270 clockwise; any other angle
// leaves it as it is), read straight from the camera buffer: each pixel is converted when a row
// of it is asked for, by the formulas the whole-frame conversion gives it (NV21 by the column's
// own precision range, NV12 by OpenCV's arithmetic, RGBA and BGR from their bytes). The sides may
// be odd (EvenCrop shrinks them). The buffer must outlive the crop.
class CameraCrop : public CropPixels {
 public:
  // An empty crop when the frame is refused as is_frame_acceptable does. With a cache, a 4:2:0
  // frame's row pairs are converted once for all the reads of this crop (see PairCache).
  CameraCrop(const char* buffer, int width, int height, iudl::ImageFormat format, int orientation,
             PairCache* cache = nullptr);

  // Where the crop lies in the upright frame; empty when refused.
  const cv::Rect& rect() const { return rect_; }
  cv::Size size() const override { return rect_.size(); }
  void row(int y, const int* columns, int count, unsigned char* bgr) const override;
  // A 4:2:0 frame's rows are converted a span of a row pair at a time (NV21 by the vector kernels,
  // without the frame's cache a single row where the grid reads only one of its pair; NV12 by its
  // row kernels).
  void grid(const int* rows, int row_count, const int* columns, int column_count, unsigned char* bgr) const override;
  // Unturned and half-turned 4:2:0 frames: from each crop row's camera row, converted as for grid,
  // with no grid of taps gathered in between.
  bool tap_sums(const int* rows, int row_count, const int* first, const int* second, const std::int32_t* weights,
                int count, TapRows& out) const override;

 private:
  const unsigned char* buffer_ = nullptr;
  int width_ = 0;
  int height_ = 0;
  iudl::ImageFormat format_ = iudl::ImageFormat::BGR;
  int orientation_ = 0;
  int single_end_ = 0;
  cv::Rect rect_;
  PairCache* cache_ = nullptr;

  bool turned_tap_sums(const int* rows, int row_count, const int* first, const int* second, const std::int32_t* weights,
                       int count, TapRows& out) const;
  void grid_yuv420(const int* rows, int row_count, const int* columns, int column_count, unsigned char* bgr) const;
};
