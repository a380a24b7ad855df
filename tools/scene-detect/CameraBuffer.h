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
  // The value range of the Y and chroma bytes of a 4:2:0 buffer: full (0..255 for all) or video
  // (Y 16..235, chroma 16..240, as most encoders and video tools write them).
  enum class Range { Full, Video };

  // The range the detector decodes a 4:2:0 layout in: NV21 full range (its own converter), NV12
  // video range (the OpenCV conversion it uses for that layout).
  static Range detector_range(iudl::ImageFormat format);

  // Bytes of one W x H buffer; 0 when a 4:2:0 layout is asked for odd sides.
  static std::size_t frame_bytes(int width, int height, iudl::ImageFormat format);

  // A BGR picture in the given layout, in the range the detector decodes it in. 4:2:0 layouts
  // need even sides, so a picture with an odd side loses its last column or row; width and
  // height give the size handed on.
  static std::vector<char> from_bgr(const cv::Mat& bgr, iudl::ImageFormat format, int& width, int& height);

  // Rewrites a W x H 4:2:0 buffer in place from one range to the other.
  static void convert_range(char* data, int width, int height, Range from, Range to);

  // The BGR picture of a buffer as the detector sees it (for drawing); empty for a size that does
  // not fit the layout.
  static cv::Mat to_bgr(const char* data, int width, int height, iudl::ImageFormat format);
};

}  // namespace scene_detect
