#pragma once

#include <vector>

#include <opencv2/core.hpp>

#include "iudl/SceneTypes.h"

// The frame loop's image: the camera frame turned upright (90, 180, 270 clockwise; any other angle
// leaves it as it is), cut to its 4:3 centre crop and shrunk bilinearly to even sides when a side is
// odd. Only the pixels of the crop are turned and copied; an NV21 frame is converted and turned in
// one blocked pass straight into the kept crop, so nothing outside the crop is converted at all. The
// bytes are those of converting the whole frame, rotate_image, the crop and the resize, in that order.
// The pixel buffers are kept from frame to frame (see detach_if_shared): once a size has been seen,
// a frame allocates nothing frame-sized. One frame at a time.
class UprightCropper {
 public:
  // A camera buffer of the given format (checked as is_frame_acceptable does). rect is the crop in
  // the upright frame. An empty image when the frame is refused or cannot be converted (logged), or
  // when a side of the crop is 1 and has no even size to shrink to.
  cv::Mat crop(char* buffer, int width, int height, iudl::ImageFormat format, int orientation, cv::Rect& rect);
  // A BGR image; empty in, empty out.
  cv::Mat crop(const cv::Mat& image, int orientation, cv::Rect& rect);

 private:
  cv::Mat crop_bgr(const cv::Mat& image, int orientation, const cv::Rect& rect);
  cv::Mat crop_nv21(const unsigned char* nv21, int width, int height, int orientation, const cv::Rect& rect);
  cv::Mat make_even();

  cv::Mat frame_;  // NV12 and RGBA frames, converted whole
  cv::Mat crop_;
  cv::Mat even_;
  std::vector<unsigned char> tile_;
};
