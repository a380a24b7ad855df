#pragma once

#include <memory>
#include <opencv2/core.hpp>

#include <vector>
#include "image/frame_image.h"

#include "tagger/interfaces/IClassifier.h"

class Classifier;

// Puts a classification network behind IClassifier: runs it over a whole image and returns its
// "prob" layer as it stands.
class BaseClassifier : public IClassifier {
 public:
  explicit BaseClassifier(std::shared_ptr<Classifier> classifier_);

  std::vector<float> classify(FrameImage image) override;

 protected:
  // For adapters derived from this one that decorate another classifier instead of a network.
  BaseClassifier() = default;

  std::shared_ptr<Classifier> classifier;
};
