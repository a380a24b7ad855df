#pragma once

#include <opencv2/core.hpp>

#include <vector>
#include "image/frame_image.h"

// A classification of a whole image: one probability per baseline class of the taxonomy, or an
// empty vector when the image could not be classified.
class IClassifier {
 public:
  virtual ~IClassifier() = default;
  virtual std::vector<float> classify(FrameImage image) = 0;
};
