#pragma once

#include <opencv2/core.hpp>

#include "image/frame_image.h"

#include "tagger/interfaces/IBaseFilterer.h"

// Reduces the detector's boxes to the regions of interest of a frame. The tagger hands over the
// frame and its size just before each filter call.
class IROIFilterer : public IBaseFilterer {
 public:
  void set_image_dimensions(int width_, int height_) {
    width = width_;
    height = height_;
  }
  // Keeps a header sharing the frame's pixels, not a copy.
  void set_image(FrameImage image_) { image = image_; }
  void set_max_objects(int max_objects_) { max_objects = max_objects_; }

  int width = -1;
  int height = -1;
  int max_objects = 1;
  FrameImage image;
};
