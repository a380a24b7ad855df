#pragma once

#include <cstddef>
#include <vector>

#include <opencv2/core.hpp>

#include "iudl/SceneTypes.h"

namespace scene_detect {

// Camera buffer layouts as the detector takes them: NV21/NV12 (4:2:0, full Y plane then
// interleaved chroma of half height), RGBA (4 bytes a pixel) and BGR (3 bytes a pixel).
class CameraBuffer {
 public:
  // Bytes of one W x H buffer; 0 when a 4:2:0 layout is asked for odd sides.
  static std::size_t frame_bytes(int width, int height, iudl::ImageFormat format);

  // A BGR picture in the given layout. 4:2:0 layouts need even sides, so a picture with an odd
  // side loses its last column or row; width and height give the size handed on.
  static std::vector<char> from_bgr(const cv::Mat& bgr, iudl::ImageFormat format, int& width, int& height);

  // The BGR picture of a buffer (for drawing); empty for a size that does not fit the layout.
  static cv::Mat to_bgr(const char* data, int width, int height, iudl::ImageFormat format);
};

}  // namespace scene_detect
