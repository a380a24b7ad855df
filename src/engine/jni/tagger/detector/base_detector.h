#pragma once

#include <memory>
#include <opencv2/core.hpp>

#include <vector>
#include "image/frame_image.h"

#include "tagger/interfaces/IDetector.h"
#include "types/Entity.h"

class ObjectDetector;

// Puts a detection network behind IDetector: runs it over a whole image and returns its objects.
class BaseDetector : public IDetector {
 public:
  explicit BaseDetector(std::shared_ptr<ObjectDetector> detector_);

  std::vector<Entity> detect(FrameImage image) override;

 protected:
  std::shared_ptr<ObjectDetector> detector;
};
