#pragma once

#include <opencv2/core.hpp>

#include <vector>
#include "image/frame_image.h"

#include "types/Entity.h"

// Finds objects in an image: one entity per object, with its object label, object score and box.
class IDetector {
 public:
  virtual ~IDetector() = default;
  virtual std::vector<Entity> detect(FrameImage image) = 0;
};
